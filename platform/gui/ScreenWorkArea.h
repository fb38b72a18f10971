// ScreenWorkArea: the part of a screen that windows may use, without the panels and docks on it.
#pragma once

#include <QRect>

class QScreen;

// The screen's work area in Qt's coordinates. Qt knows it on a desktop of
// one screen only: with two or more it gives each screen whole, panel and
// all. There the window manager's work area of the desktop shown
// (_NET_WORKAREA) is laid over the screen, so that a window kept within it
// does not lie under a panel.
QRect ScreenWorkArea(const QScreen *screen);
