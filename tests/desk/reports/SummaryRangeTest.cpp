// Time ranges of the summary and the captions of its calendar options.
#include "desk/reports/SummaryRange.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: an option of the range list, the day the code takes as today, the first
// and last day expected back, and a name that the lambda at the instantiation turns into the
// test's suffix.
struct RangeCase {
    const char *name;
    int option;
    QDate today;
    QDate from;
    QDate to;
};

class SummaryRangeTest : public ::testing::TestWithParam<RangeCase> {};

// Every case passes these two as the calendar picks. Only the from-to and on cases expect them
// back; "on" expects first for both ends.
const QDate first(2024, 3, 5), second(2024, 4, 9);

TEST_P(SummaryRangeTest, FromAndTo)
{
    const RangeCase &c = GetParam();
    const DateRange range = SummaryTimeRange(c.option, c.today, first, second);
    EXPECT_EQ(range.from, c.from);
    EXPECT_EQ(range.to, c.to);
}

// Last month from 15 January 2024 crosses the year to 1–31 December 2023. From 31 March it gives
// February of the leap year, ending on the 29th. On 1 June, this month is the single day 1 June.
// Total ignores today and spans 1900-01-01 to 2999-12-31.
INSTANTIATE_TEST_SUITE_P(
    Options, SummaryRangeTest,
    ::testing::Values(
        RangeCase{"last_month_in_january", RangeLastMonth, QDate(2024, 1, 15), QDate(2023, 12, 1), QDate(2023, 12, 31)},
        RangeCase{"last_month_before_a_leap_february", RangeLastMonth, QDate(2024, 3, 31), QDate(2024, 2, 1),
                  QDate(2024, 2, 29)},
        RangeCase{"this_month_on_its_first_day", RangeThisMonth, QDate(2024, 6, 1), QDate(2024, 6, 1), QDate(2024, 6, 1)},
        RangeCase{"total", RangeTotal, QDate(2024, 6, 1), QDate(1900, 1, 1), QDate(2999, 12, 31)},
        RangeCase{"from_to", RangeFromTo, QDate(2024, 6, 1), first, second},
        RangeCase{"on", RangeOn, QDate(2024, 6, 1), first, first}),
    [](const auto &info) { return std::string(info.param.name); });

// The captions use dotted day.month.year, while SqlDate gives year-month-day with dashes; 5 March
// 2024 reads "05.03.2024" and "2024-03-05".
TEST(SummaryCaptions, DayMonthWithTwoDigitsAndPlainYear)
{
    EXPECT_EQ(FromToCaption(QDate(2024, 3, 5), QDate(2024, 12, 24)), "from 05.03.2024 / to 24.12.2024");
    EXPECT_EQ(OnCaption(QDate(2024, 3, 5)), "on 05.03.2024");
    EXPECT_EQ(SqlDate(QDate(2024, 3, 5)), "2024-03-05");
}

} // namespace
