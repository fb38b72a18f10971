// StoredPlace: a window's place from the settings file, brought on the screen.
#include "common/gui/StoredPlace.h"

#include "common/gui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwipsPerPixel = 15;
// Far beyond any screen, and far from the ends of int.
constexpr double kFarAway = 1 << 24;

int pixels(double twips)
{
    return int(std::clamp(std::trunc(twips / kTwipsPerPixel), -kFarAway, kFarAway));
}
} // namespace

bool TitleBarReachable(double left, double top, int width, int titleBarHeight, const QList<QRect> &screenAreas)
{
    if (!std::isfinite(left) || !std::isfinite(top))
        return false;
    const double needed = std::min(kReachableTitleBarWidth, std::max(width, 1));
    for (const QRect &area : screenAreas) {
        const bool inHeight = top >= area.top() && top + titleBarHeight <= area.bottom() + 1.0;
        const double shown = std::min(left + width, area.right() + 1.0) - std::max(left, double(area.left()));
        if (inHeight && shown >= needed)
            return true;
    }
    return false;
}

QPoint StoredFramePlace(const QWidget *window, double topTwips, double leftTwips, QPoint defaultPlace)
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    // Until the window manager has framed the window its frame is unknown:
    // the style's title bar stands in for it.
    const int titleBar = window->frameGeometry() != window->geometry()
                             ? window->geometry().top() - window->frameGeometry().top()
                             : window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const double left = std::trunc(leftTwips / kTwipsPerPixel);
    const double top = std::trunc(topTwips / kTwipsPerPixel);
    if (!TitleBarReachable(left, top, window->frameGeometry().width(), titleBar, areas))
        return defaultPlace;
    return QPoint(int(left), int(top));
}

void PlaceAtStoredEdges(QWidget *window, double topTwips, double leftTwips, QPoint defaultPlace)
{
    if (!std::isfinite(topTwips) || !std::isfinite(leftTwips)) {
        PlaceOnScreen(window, defaultPlace);
        return;
    }
    PlaceOnScreen(window, QPoint(pixels(leftTwips), pixels(topTwips)));
}
