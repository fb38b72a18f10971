// MenuShortcutsWin: a window's menu shortcuts work while a text box has the focus.
#pragma once

class QWidget;

// The text boxes of the window (one line or several) leave the keys of its menu items' shortcuts to the menus: on Linux a line box
// takes Ctrl+U itself (it empties the line), which would both lose what was typed and never run the item.
void MenuShortcutsWin(QWidget *window);
