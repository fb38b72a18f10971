// ESysUtil's window, monitor and screen operations: rectangles as arithmetic, monitors from
// QScreen, windows through the X11 window manager.
#include "telephony/util/ESysUtil.h"
#include "telephony/util/gui/EXcbDesktop.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Turns Qt's inclusive rectangle into an ERect whose right and bottom lie one past the last column
// and row. For example, QRect(10, 20, 100, 50) gives {10, 20, 110, 70}.
ERect toERect(const QRect &r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// May be null when Qt has no screen, so each caller below checks it before use.
QScreen *primary() { return QGuiApplication::primaryScreen(); }

// With more than one monitor, the one nearest the point; else none.
QScreen *nearestMonitor(int x, int y)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Returning null for a single monitor makes callers fall back to the primary screen.
    if (screens.size() < 2)
        return nullptr;
    QScreen *best = nullptr;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (QScreen *s : screens) {
        const QRect g = s->geometry();
        // The distance is zero inside a monitor and otherwise runs to its nearest edge. Squares
        // are kept in 64 bits so far-off points cannot overflow. Example: point (2000, 500) lies
        // inside a monitor at x 1920..3839 (distance 0), while one at x 0..1919 is 81 columns
        // away, so the second monitor wins.
        const long long dx = x < g.left() ? g.left() - x : (x > g.right() ? x - g.right() : 0);
        const long long dy = y < g.top() ? g.top() - y : (y > g.bottom() ? y - g.bottom() : 0);
        // The strict comparison keeps the first screen in Qt's list on a tie, such as a point
        // inside two overlapping monitors.
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = s;
        }
    }
    return best;
}

// Qt gives an xcb connection only on X11, so a null one means no X request may be made.
bool onX11() { return sysgui::connection() != nullptr; }

// The monitor less the strips that docks reserve on it. Each strip counts
// only on the monitors it touches; the window manager's one work area for
// the whole screen cannot tell monitors apart.
QRect workArea(const QScreen *screen)
{
    // On other platforms Qt's own available geometry serves as the work area.
    if (!onX11())
        return screen->availableGeometry();
    const QRect monitor = screen->geometry();
    QRect work = monitor;
    for (const sysgui::ReservedStrip &strip : sysgui::reservedStrips()) {
        // The part of the strip that lies on this monitor; a strip that misses the monitor leaves
        // it empty.
        const QRect on = strip.rect & monitor;
        // A dock on an inner edge reserves from the screen's edge across the
        // neighbouring monitor; there it leaves nothing, so it does not count.
        const bool across = (strip.edge == Qt::LeftEdge || strip.edge == Qt::RightEdge)
                                ? on.width() >= monitor.width()
                                : on.height() >= monitor.height();
        // Example: two 1920-wide monitors side by side, with a 100-pixel dock on the left
        // monitor's right edge, reserve columns 1820..3839. On the right monitor that covers its
        // full width and is skipped. On the left monitor it leaves 100 columns and cuts the work
        // area's right edge to 1819.
        if (on.isEmpty() || across)
            continue;
        switch (strip.edge) {
        // max and min keep the deepest cut when several docks share an edge.
        case Qt::LeftEdge: work.setLeft(std::max(work.left(), on.right() + 1)); break;
        case Qt::RightEdge: work.setRight(std::min(work.right(), on.left() - 1)); break;
        case Qt::TopEdge: work.setTop(std::max(work.top(), on.bottom() + 1)); break;
        case Qt::BottomEdge: work.setBottom(std::min(work.bottom(), on.top() - 1)); break;
        }
    }
    // If the strips leave nothing (left past right or top past bottom), the whole monitor is
    // returned.
    return work.isValid() ? work : monitor;
}

} // namespace

void ESysUtil::CenterWindowOver(EWindow parent, EWindow window)
{
    // Does nothing without X11 or when either handle is null.
    if (!parent || !window || !onX11())
        return;
    // Both rectangles include the manager's frame, so the decorated windows are centred. Example:
    // a parent at x 100 and 800 wide, with a window 300 wide, gives a new x of 100 + 250 = 350.
    const auto p = sysgui::frameRect(xcb_window_t(parent));
    const auto w = sysgui::frameRect(xcb_window_t(window));
    if (!p || !w)
        return;
    // Integer halves round toward zero.
    sysgui::moveFrame(xcb_window_t(window), QPoint(p->x() + (p->width() - w->width()) / 2,
                                                   p->y() + (p->height() - w->height()) / 2));
}

int ESysUtil::CenterWindowOnScreen(EWindow window)
{
    // Returns 0 for a null handle, no X11 or no primary screen. Otherwise it reports only whether
    // the move request could be flushed.
    if (!window || !onX11() || !primary())
        return 0;
    const auto w = sysgui::frameRect(xcb_window_t(window));
    if (!w)
        return 0;
    // Centres on the primary screen, whatever monitor the window is on.
    const QRect screen = primary()->geometry();
    return sysgui::moveFrame(xcb_window_t(window), QPoint(screen.x() + (screen.width() - w->width()) / 2,
                                                          screen.y() + (screen.height() - w->height()) / 2))
               ? 1
               : 0;
}

bool ESysUtil::IsPointOverWindow(EWindow window, EWindow other, int x, int y)
{
    if (!window || !other || !onX11())
        return false;
    // x and y are in the client-area coordinates of 'window'. They are turned into root
    // coordinates to compare with the frame of 'other'.
    const auto point = sysgui::toRoot(xcb_window_t(window), QPoint(x, y));
    const auto r = sysgui::frameRect(xcb_window_t(other));
    if (!point || !r)
        return false;
    const ERect e = toERect(*r);
    // ERect's right and bottom are exclusive and the tests are strict. So a point on the frame's
    // first column or row counts as outside, while its last column (right - 1) and last row count
    // as inside.
    return point->x() > e.left && point->x() < e.right && point->y() > e.top && point->y() < e.bottom;
}

int ESysUtil::GetMonitorWorkArea(int x, int y, ERect *rect)
{
    // Returns 0 only for a null rect. Otherwise it returns 1, even when no screen exists and the
    // rect is set to all zero.
    if (!rect)
        return 0;
    QScreen *screen = nearestMonitor(x, y);
    if (!screen)
        screen = primary();
    *rect = screen ? toERect(workArea(screen)) : ERect{};
    return 1;
}

int ESysUtil::GetMonitorRect(int x, int y, ERect *rect)
{
    if (!rect)
        return 0;
    // With one monitor, the primary's size is given at origin 0, 0 rather than its geometry.
    if (QScreen *screen = nearestMonitor(x, y))
        *rect = toERect(screen->geometry());
    else
        *rect = primary() ? ERect{0, 0, primary()->size().width(), primary()->size().height()} : ERect{};
    return 1;
}

int ESysUtil::GetVirtualScreenRect(ERect *rect)
{
    if (!rect)
        return 0;
    if (!primary()) {
        *rect = ERect{};
        return 1;
    }
    // virtualGeometry bounds all monitors together; an empty one falls back to the primary's size
    // at the origin.
    const QRect v = primary()->virtualGeometry();
    *rect = v.width() && v.height() ? toERect(v) : ERect{0, 0, primary()->size().width(), primary()->size().height()};
    return 1;
}

void ESysUtil::FitRectToScreen(ERect *rect)
{
    if (!rect || !primary())
        return;
    ERect &r = *rect;
    const QSize size = primary()->size();
    // Width and height are taken as |right| - |left| and |bottom| - |top|. A rect larger than the
    // primary screen is reset to span it from 0. Example: {100, 0, 2200, 500} on a 1920-wide
    // screen gives 2100 > 1920, so it becomes {0, 0, 1920, 500}.
    if (std::abs(r.right) - std::abs(r.left) > size.width()) {
        r.left = 0;
        r.right = size.width();
    }
    if (std::abs(r.bottom) - std::abs(r.top) > size.height()) {
        r.top = 0;
        r.bottom = size.height();
    }
    ERect screen;
    // primary() is non-null here, so this call always fills screen.
    GetVirtualScreenRect(&screen);
    auto shiftX = [&](int by) { r.left += by, r.right += by; };
    auto shiftY = [&](int by) { r.top += by, r.bottom += by; };
    // Each axis moves at most once. A rect starting before the screen's left edge is shifted so
    // its left meets that edge. Otherwise, one reaching past the right is shifted so its right
    // meets the screen's right. Example: {3700, 100, 4000, 400} in {0, 0, 3840, 1080} moves by
    // -160 to {3540, 100, 3840, 400}.
    if (r.left < screen.left)
        shiftX(screen.left - r.left);
    else if (r.left > screen.right || r.right > screen.right)
        shiftX(screen.right - r.right);
    if (r.top < screen.top)
        shiftY(screen.top - r.top);
    else if (r.top > screen.bottom || r.bottom > screen.bottom)
        shiftY(screen.bottom - r.bottom);
}

int ESysUtil::ActivateExistingWindow(const char *className, const char *title)
{
    // Returns 1 when not on X11 or when nothing matches, and 0 once a window was found and brought
    // forward.
    if (!onX11())
        return 1;
    // A null or empty criterion matches any window; the texts compare without case.
    auto matches = [](const QByteArray &have, const char *wanted) {
        return !wanted || !*wanted || have.compare(QByteArray(wanted), Qt::CaseInsensitive) == 0;
    };
    xcb_window_t found = XCB_WINDOW_NONE;
    const std::vector<xcb_window_t> windows = sysgui::clientWindows();
    // The list runs bottom to top, so walking it backwards picks the topmost match.
    for (auto it = windows.rbegin(); it != windows.rend() && !found; ++it)
        if (matches(sysgui::windowClass(*it), className) && matches(sysgui::windowTitle(*it), title))
            found = *it;
    if (!found)
        return 1;
    // Its last active popup: the topmost window that stands over it.
    xcb_window_t popup = found;
    // Only windows whose WM_TRANSIENT_FOR names the found window directly count, and the topmost
    // of them is taken.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (sysgui::transientFor(*it) == found) {
            popup = *it;
            break;
        }
    sysgui::activate(popup);
    if (sysgui::isMinimised(found))
        sysgui::restore(found);
    // A restore leaves the found window active, so the popup is activated again to put it back in
    // front.
    if (popup != found)
        sysgui::activate(popup);
    // The frame is converted as toERect does, fitted onto the screen and moved there, so a window
    // lying off-screen comes back into view.
    if (const auto r = sysgui::frameRect(found)) {
        ERect fitted{r->x(), r->y(), r->x() + r->width(), r->y() + r->height()};
        FitRectToScreen(&fitted);
        sysgui::moveFrame(found, QPoint(fitted.left, fitted.top));
    }
    return 0;
}
