// Window placement: a dialog centred on its owner, kept inside the screen.
#pragma once

class QWidget;

// Moves the window (sized already) so that it stands centred on its owner
// (on the screen without one) with its whole frame inside the owner's
// screen area; a window larger than that area keeps its top left corner in
// view, where its title bar is.
void CentreOnOwner(QWidget *window);
