// StoredPlace: a window's place from the settings file, brought on the screen.
#include "common/gui/StoredPlace.h"

#include "common/gui/WindowPlacement.h"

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

void PlaceAtStoredEdges(QWidget *window, double topTwips, double leftTwips, QPoint defaultPlace)
{
    if (!std::isfinite(topTwips) || !std::isfinite(leftTwips)) {
        PlaceOnScreen(window, defaultPlace);
        return;
    }
    PlaceOnScreen(window, QPoint(pixels(leftTwips), pixels(topTwips)));
}
