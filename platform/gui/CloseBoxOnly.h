// CloseBoxOnly: a fixed dialog asks the window manager for a close box only, as ToolWindow's windows do.
#pragma once

class QWidget;

// Keeps the window's kind (dialog, tool window ...) and its other flags, and
// asks for a title and a close box without minimise, maximise or system-menu
// boxes (Qt writes this as Motif hints on X). A dialog too narrow for its
// whole title in the window manager's bar grows to that width when shown.
// Call it once, in the constructor.
void AskForCloseBoxOnly(QWidget &window);
