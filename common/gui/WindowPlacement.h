// Window placement: a dialog centred on its owner, kept inside the screen.
#pragma once

#include <QSize>

class QWidget;

// Moves the window (sized already) so that it stands centred on its owner
// (on the screen without one) with its whole frame inside the owner's
// screen area; a window larger than that area keeps its top left corner in
// view, where its title bar is.
void CentreOnOwner(QWidget *window);

// The size of a window that wants the given size, bounded so that its whole
// frame fits in the screen area where CentreOnOwner puts it. Where it is cut,
// the other side grows by scrollBar (as room allows) for the scroll bar that
// then shows.
QSize SizeWithinScreen(QWidget *window, QSize wanted, int scrollBar);
