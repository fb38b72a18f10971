// AboveOwnWindows: a question the program asks is never covered by one of its own windows that stay on top.
#pragma once

class QWidget;

// Before the dialog shows: while a window of this program that stays on top
// is shown (the send progress, a window on top by the user's choice), the
// dialog stays on top too, so that it comes above that window and a click on
// its buttons reaches it. A dialog is above its own owner anyway, but not
// above a sibling that stays on top.
void KeepAboveOwnWindows(QWidget *dialog);
