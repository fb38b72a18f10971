// StoredPlace: a window's place from the settings file, brought on the screen.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

// What of a title bar must lie on one screen for the user to take hold of it.
constexpr int kReachableTitleBarWidth = 50;

// True when a frame whose top-left corner is at left, top (pixels), width
// wide, with a title bar titleBarHeight high, has that bar whole in height
// and at least 50 pixels (the whole bar, when narrower) wide on one of the
// screen areas. Any number, however far out, is safe to pass.
bool TitleBarReachable(double left, double top, int width, int titleBarHeight, const QList<QRect> &screenAreas);

// The place for the top-left corner of the window's frame (pixels) from the
// stored edges in twips: the stored place when the window, sized already,
// would show its title bar on one of the screens there, the default place
// otherwise, as for a missing key.
QPoint StoredFramePlace(const QWidget *window, double topTwips, double leftTwips, QPoint defaultPlace);

// Moves the window (sized already) to the stored edges in twips, moved just
// enough that its whole frame lies on a screen's work area (PlaceOnScreen);
// edges that are no number give the default place. Any number is safe.
void PlaceAtStoredEdges(QWidget *window, double topTwips, double leftTwips, QPoint defaultPlace);
