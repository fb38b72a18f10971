// StoredPlace: whatever numbers the settings file holds, the window goes to the stored place or, where that is
// no place, to the default, and lies wholly on the screen.
#include "common/gui/StoredPlace.h"
#include "tests/platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>

#include <limits>

namespace {

TEST(StoredPlace, AnyStoredNumberPutsTheWholeWindowOnTheScreen)
{
    QtTestApp();
    const double infinite = std::numeric_limits<double>::infinity();
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const QPoint fallback(7, 7), unchecked(-1, -1);
    const struct {
        const char *name;
        double top, left; // twips
        QPoint placed;    // unchecked: anywhere wholly on the screen
    } rows[] = {
        {"inside", 1500, 1200, QPoint(80, 100)},
        {"whole_pixels_cut_off", 1514, 1199, QPoint(79, 100)},
        {"top_not_a_number", notANumber, 1200, fallback},
        {"left_infinite", 1500, -infinite, fallback},
        {"int_max", 2147483647, 2147483647, unchecked},
        {"double_max", std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), unchecked},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.setFixedSize(300, 200);
        PlaceAtStoredEdges(&window, row.top, row.left, fallback);
        if (row.placed != unchecked) {
            EXPECT_EQ(window.pos(), row.placed);
        }
        EXPECT_TRUE(window.screen()->availableGeometry().contains(QRect(window.pos(), window.size())))
            << window.pos().x() << "," << window.pos().y();
    }
}

} // namespace
