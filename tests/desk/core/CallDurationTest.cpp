// The duration panel's text and the logged seconds of a call.
#include "desk/core/CallDuration.h"

#include <gtest/gtest.h>

// Each row pairs a second count with the exact panel text. Hours take at least two digits but have
// no upper cap, so 360000 seconds reads 100:00:00 and 4442405 reads 1234:00:05.
TEST(CallDuration, Format)
{
    struct Row {
        qint64 seconds;
        const char *text;
    } rows[] = {
        {0, "Duration: 00:00:00"},
        {59, "Duration: 00:00:59"},
        {61, "Duration: 00:01:01"},
        {3600 * 9 + 60 * 59 + 59, "Duration: 09:59:59"},
        {3600 * 100, "Duration: 100:00:00"},
        {3600 * 1234 + 5, "Duration: 1234:00:05"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(FormatCallDuration(row.seconds), QString::fromLatin1(row.text)) << row.seconds;
}

// The result counts whole-second boundaries crossed, not elapsed time. 10:00:00.900 to
// 10:00:01.100 is 200 ms but counts 1, 0.100 to 0.900 counts 0, and 23:59:59 to 00:00:02 the next
// day crosses midnight and counts 3.
TEST(SendDuration, CountsSecondBoundaries) {
    const QDate d(2026, 3, 2);
    EXPECT_EQ(SendDuration(QDateTime(d, QTime(10, 0, 0, 900)), QDateTime(d, QTime(10, 0, 1, 100))), 1);
    EXPECT_EQ(SendDuration(QDateTime(d, QTime(10, 0, 0, 100)), QDateTime(d, QTime(10, 0, 0, 900))), 0);
    EXPECT_EQ(SendDuration(QDateTime(d, QTime(23, 59, 59)), QDateTime(d.addDays(1), QTime(0, 0, 2))), 3);
}
