// ToolWindow: fixed windows with a close box only, as X window managers are to show them.
#pragma once

#include <Qt>

class QWidget;

// The flags of a fixed tool window: small caption with a close box, no minimise or maximise box.
constexpr Qt::WindowFlags ToolWindowFlags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Keeps minimising away from a window without a minimise box under window managers that ignore the Motif hints
// denying it (openbox does, for utility windows and dialogs alike): its X window is typed a toolbar first, which
// they neither minimise nor maximise; others read on to the type its flags give (utility, dialog). Holds for each
// new native window Qt gives the widget (one comes with every change of its flags, e.g. stay on top).
void KeepFromMinimising(QWidget &window);
