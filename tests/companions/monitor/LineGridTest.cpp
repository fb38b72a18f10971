// The line grid: frame places and window size in twips, filled column by column.
#include "companions/monitor/LineGrid.h"

#include <gtest/gtest.h>

using monitor::FramePosition;
using monitor::WindowSize;

// One case: the line count, the lines per column and the expected window size in twips.
struct GridCase {
    const char *name;
    int lines, perColumn;
    QSize window;
};

class LineGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(LineGrid, WindowSize)
{
    const GridCase &c = GetParam();
    EXPECT_EQ(WindowSize(c.lines, c.perColumn), c.window);
}

// Width is 200 plus 2300 per column, and height is 500 plus 1000 per row of the fullest column.
// For example, 25 lines at 10 per column make 3 columns of 10 rows, giving 7100 by 10500.
INSTANTIATE_TEST_SUITE_P(Cases, LineGrid,
                         ::testing::Values(GridCase{"no_lines", 0, 10, {200, 500}},
                                           GridCase{"three_columns", 25, 10, {7100, 10500}},
                                           GridCase{"exactly_two_columns", 20, 10, {4800, 10500}},
                                           GridCase{"one_row", 4, 1, {9400, 1500}},
                                           GridCase{"fewer_lines_than_rows", 3, 10, {2500, 3500}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Frame n sits in column (n-1)/perColumn and row (n-1)%perColumn, offset from 100, 100 by steps of
// 2300 across and 1000 down. For example, 25 at 10 per column is column 2, row 4, giving 4700,
// 4100.
TEST(LineGridPlaces, DownTheColumnThenRight)
{
    EXPECT_EQ(FramePosition(1, 10), QPoint(100, 100));
    EXPECT_EQ(FramePosition(10, 10), QPoint(100, 9100));
    EXPECT_EQ(FramePosition(11, 10), QPoint(2400, 100));
    EXPECT_EQ(FramePosition(25, 10), QPoint(4700, 4100));
    EXPECT_EQ(FramePosition(4, 1), QPoint(7000, 100));
}
