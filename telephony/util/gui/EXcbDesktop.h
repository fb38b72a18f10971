// The X11 desktop as the window operations need it: frames, moves and the manager's EWMH requests.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

#include <xcb/xcb.h>

namespace sysgui {

// Qt's own connection to the X server; null when the program does not run on X11.
xcb_connection_t *connection();
xcb_window_t rootWindow();
// A window manager that speaks EWMH runs on the screen.
bool managerRuns();

// The window's rectangle on the root window, with the frame the manager gives it.
std::optional<QRect> frameRect(xcb_window_t window);
// A point of the window's client area on the root window.
std::optional<QPoint> toRoot(xcb_window_t window, QPoint point);
// Moves the window's frame so that its top-left corner lies at 'topLeft' (no resize).
bool moveFrame(xcb_window_t window, QPoint topLeft);

// A strip along one edge of the screen that a dock keeps for itself, in root coordinates.
struct ReservedStrip {
    Qt::Edge edge;
    QRect rect;
};
// The strips of every shown window that reserves one (_NET_WM_STRUT_PARTIAL,
// else _NET_WM_STRUT), read anew at each call.
std::vector<ReservedStrip> reservedStrips();

// The managed top-level windows, bottom of the stack first.
std::vector<xcb_window_t> clientWindows();
// WM_CLASS's class part, and the title (_NET_WM_NAME, else WM_NAME).
QByteArray windowClass(xcb_window_t window);
QByteArray windowTitle(xcb_window_t window);
xcb_window_t transientFor(xcb_window_t window);
bool isMinimised(xcb_window_t window);
// Un-minimises (maps the window and drops its hidden state) and activates it.
void restore(xcb_window_t window);
void activate(xcb_window_t window);

} // namespace sysgui
