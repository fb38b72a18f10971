// TabLeavesBox: Tab moves on from a box of several lines as from any other control; Ctrl+Tab types the tab.
#pragma once

class QPlainTextEdit;

// Tab and Shift+Tab move the focus on and back; Ctrl+Tab puts a tab character at the cursor (not in a read-only box).
void TabLeavesBox(QPlainTextEdit *box);
