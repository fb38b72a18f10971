// StoredPlace: which stored places leave the title bar where the user can take hold of it.
#include "common/gui/StoredPlace.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Two screens side by side, the right one lower; a window 300 wide with a title bar 20 high.
const QList<QRect> screens = {QRect(0, 0, 1280, 800), QRect(1280, 200, 1024, 768)};

TEST(StoredPlace, TitleBarMustLieFiftyPixelsWideOnOneScreen)
{
    const double huge = 2147483647.0 / 15;
    const struct {
        const char *name;
        double left, top;
        int width;
        bool reachable;
    } rows[] = {
        {"inside", 80, 100, 300, true},
        {"top_left_corner", 0, 0, 300, true},
        {"left_edge_50_shown", -250, 100, 300, true},
        {"left_edge_49_shown", -251, 100, 300, false},
        {"right_edge_50_shown", 2304 - 50, 300, 300, true},
        {"right_edge_49_shown", 2304 - 49, 300, 300, false},
        {"title_bar_above_screen", 80, -5, 300, false},
        {"title_bar_below_screen", 80, 790, 300, false},
        {"second_screen_only", 1500, 900, 300, true},
        {"beside_second_screen_top", 1500, 100, 300, false},
        {"narrow_window_whole_bar", 1270, 100, 10, true},
        {"narrow_window_cut_bar", 1275, 100, 10, false},
        {"int_max_twips", huge, 0, 300, false},
        {"minus_999999_twips", -999999.0 / 15, 0, 300, false},
        {"infinite", std::numeric_limits<double>::infinity(), 0, 300, false},
        {"not_a_number", std::numeric_limits<double>::quiet_NaN(), 0, 300, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TitleBarReachable(row.left, row.top, row.width, 20, screens), row.reachable) << row.name;
    EXPECT_FALSE(TitleBarReachable(80, 100, 300, 20, {})) << "no screen";
}

} // namespace
