// WindowPlacement: where a frame goes so that it lies wholly on a screen's work area.
#include "common/gui/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

// Two screens side by side, the left one with a 48 pixel panel at its
// bottom, the right one lower; a frame 300 x 200.
const QList<QRect> areas = {QRect(0, 0, 1280, 752), QRect(1280, 200, 1024, 768)};

TEST(WindowPlacement, AFrameMovesJustEnoughToLieWhollyOnOneScreen)
{
    const int intMaxTwips = 2147483647 / 15, minus999999Twips = -999999 / 15;
    const struct {
        const char *name;
        QRect frame;
        QPoint placed;
    } rows[] = {
        {"inside_stays", QRect(80, 100, 300, 200), QPoint(80, 100)},
        {"touching_the_edges_stays", QRect(980, 552, 300, 200), QPoint(980, 552)},
        {"into_the_panel_moves_up", QRect(80, 700, 300, 200), QPoint(80, 552)},
        {"past_the_right_edge_moves_left", QRect(1200, 0, 300, 200), QPoint(980, 0)},
        {"above_the_top_moves_down", QRect(80, -30, 300, 200), QPoint(80, 0)},
        {"left_of_the_screen_moves_right", QRect(-250, 100, 300, 200), QPoint(0, 100)},
        {"mostly_on_the_second_screen_goes_there", QRect(1200, 300, 300, 200), QPoint(1280, 300)},
        {"beside_the_second_screen_top_goes_down", QRect(1500, 50, 300, 200), QPoint(1500, 200)},
        {"left_int_max", QRect(intMaxTwips, 300, 300, 200), QPoint(2004, 300)},
        {"top_int_max", QRect(80, intMaxTwips, 300, 200), QPoint(80, 552)},
        {"left_minus_999999", QRect(minus999999Twips, 100, 300, 200), QPoint(0, 100)},
        {"top_minus_999999", QRect(80, minus999999Twips, 300, 200), QPoint(80, 0)},
        {"both_far_out", QRect(-16777216, 16777216, 300, 200), QPoint(0, 552)},
        {"larger_than_the_screen_keeps_its_title_bar", QRect(-100, -50, 1400, 900), QPoint(0, 0)},
        {"wider_only_keeps_its_left_edge", QRect(-40, 100, 1300, 200), QPoint(0, 100)},
    };
    for (const auto &row : rows)
        EXPECT_EQ(PlaceWithin(row.frame, areas), row.placed) << row.name;
    EXPECT_EQ(PlaceWithin(QRect(-5000, 9000, 300, 200), {}), QPoint(-5000, 9000)) << "no screen: left alone";
}

} // namespace
