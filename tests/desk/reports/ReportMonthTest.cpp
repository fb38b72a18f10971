// The month and year lists of the reports and the text bounds of a month.
#include "desk/reports/ReportMonth.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportMonth, ListsAndBounds)
{
    const QStringList months = MonthNames();
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.front(), "January");
    EXPECT_EQ(months.back(), "December");
    EXPECT_EQ(YearEntries(2024), QStringList({"2019", "2020", "2021", "2022", "2023", "2024", "2025"}));

    const struct {
        int yearIndex, monthIndex;
        const char *from, *to;
    } cases[] = {{0, 0, "2019-01-01", "2019-01-31"}, {5, 1, "2024-02-01", "2024-02-31"}, {6, 11, "2025-12-01", "2025-12-31"}};
    for (const auto &c : cases) {
        const MonthBounds b = MonthBoundsOf(2024, c.yearIndex, c.monthIndex);
        EXPECT_EQ(b.from, c.from);
        EXPECT_EQ(b.to, c.to);
    }
}

} // namespace
