// Window placement: every window's frame wholly on a screen's work area, a dialog centred on its owner.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner nearest to the frame's own at which the frame lies
// wholly within one of the areas: the area it overlaps most, or the nearest
// one when it overlaps none. A frame larger than that area keeps its top-left
// corner in it, where its title bar is. Any place, however far out, is safe.
QPoint PlaceWithin(QRect frame, const QList<QRect> &areas);

// Moves the window (sized already) so that its whole frame lies on a
// screen's work area, as near to frameTopLeft as that allows. Until the
// window manager has framed it the frame is guessed; once it has, the real
// frame is checked once more and the window moved again where it sticks out.
void PlaceOnScreen(QWidget *window, QPoint frameTopLeft);

// Moves the window (sized already) so that it stands centred on its owner
// (on the screen without one) with its whole frame on a screen's work area,
// as PlaceOnScreen does.
void CentreOnOwner(QWidget *window);

// Moves the window (sized already) so that it stands centred on its screen's
// work area (whatever its owner), wholly on it, as PlaceOnScreen does.
void CentreOnScreen(QWidget *window);

// The size of a window that wants the given size, bounded so that its whole
// frame fits in the work area of the screen it shows on (its owner's for a
// dialog). Where it is cut, the other side grows by scrollBar (as room
// allows) for the scroll bar that then shows.
QSize SizeWithinScreen(QWidget *window, QSize wanted, int scrollBar);
