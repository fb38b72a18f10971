// ToolWindow: the flags of fixed windows with a close box only.
#pragma once

#include <Qt>

// A fixed tool window: small caption with a close box, no minimise or maximise box. Qt passes the
// missing boxes on to X window managers as Motif hints (openbox still offers minimising a tool window).
constexpr Qt::WindowFlags ToolWindowFlags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
