// The global log query against the server: month bounds, levels, the MSN filter and the cells of an entry.
#include "desk/reports/GlobalLogQuery.h"
#include "desk/reports/ReportMonth.h"
#include "tests/desk/reports/ReportsFixture.h"

namespace {

// Each test starts from the data TestDatabase::reset leaves, then reads through the fixture's
// shared-account conn and rs.
class GlobalLogQueryTest : public ReportsDbTest {
protected:
    // Stores one globallogs row through the root connection. Only the date, level, MSN, event text
    // and user name vary between rows. The time, caller number, initials, computer name and
    // version are the same for every row.
    static void entry(const QString &date, int level, const QString &msn, const QString &event,
                      const QString &user = QStringLiteral("anna"))
    {
        sql("insert into ardena_user.globallogs (LogDate, LogTime, LogEvent, LogLevel, MSN, CallerNr, UserName, "
            "UserInitials, ComputerName, Version) values (?, '11:12:13', ?, ?, ?, '0307654321', ?, 'AB', 'desk1', 'v2.24c')",
            {date, event, level, msn, user});
    }

    // Runs the query GlobalLogQuery builds from the filter. Gives cell 2 of each entry, which is
    // the LogEvent text in the cell order EntryCellsFallBackToInitials checks.
    QStringList events(const GlobalLogFilter &filter)
    {
        const BoundQuery q = GlobalLogQuery(filter);
        // The query runs against ardena_user, the schema that entry writes globallogs into.
        conn.SelectDB("ardena_user");
        rs.Open(q.sql, conn, q.params);
        QStringList result;
        for (; !rs.Eof(); rs.MoveNext())
            result << ReadGlobalLogEntry(rs).cells[2];
        rs.Close();
        // No order is asked for: the server's follows its plan, which its
        // figures from earlier tests' rows may change.
        result.sort();
        return result;
    }
};

TEST_F(GlobalLogQueryTest, MonthLevelsAndMsn)
{
    entry("2024-02-01", 1, "0301234501", "first");
    entry("2024-02-29", 2, "0301234502", "leap");
    entry("2024-03-01", 1, "0301234501", "next month");
    entry("2024-02-10", 0, "0301234501", "info");
    entry("2024-02-11", 1, "0301234501' or '1'='1", "quoted");
    // Year index 5 of the list built around 2024 is 2024 itself, and month index 1 is February. So
    // the bounds run from 2024-02-01 to the text 2024-02-31, which takes the leap day but not
    // March 1.
    const MonthBounds feb = MonthBoundsOf(2024, 5, 1);
    // Level 0 is unticked here, so the info row drops out; the March row falls outside the bounds.
    GlobalLogFilter filter{feb.from, feb.to, {false, true, true}, false, {}};
    EXPECT_EQ(events(filter), QStringList({"first", "leap", "quoted"}));
    filter.levels = {true, false, false};
    EXPECT_EQ(events(filter), QStringList({"info"}));
    filter.levels = {true, true, true};
    filter.msnOnly = true;
    filter.msn = "0301234501";
    EXPECT_EQ(events(filter), QStringList({"first", "info"}));
    filter.msn = "0301234501' or '1'='1"; // taken as typed, a value and nothing else
    EXPECT_EQ(events(filter), QStringList({"quoted"}));
    filter.msn = " 0301234501"; // a leading blank stays
    EXPECT_TRUE(events(filter).isEmpty());
    const MonthBounds apr = MonthBoundsOf(2024, 5, 3);
    // Month index 3 is April, and no row was stored in it.
    EXPECT_TRUE(events({apr.from, apr.to, {true, true, true}, false, {}}).isEmpty());
}

TEST_F(GlobalLogQueryTest, EntryCellsFallBackToInitials)
{
    entry("2024-05-17", 2, "0301234501", "failed", "");
    conn.SelectDB("ardena_user");
    rs.Open("select * from globallogs", conn);
    const GlobalLogEntry e = ReadGlobalLogEntry(rs);
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(e.cells, (std::array<QString, 8>{"2024-05-17", "11:12:13", "failed", "2", "0301234501", "0307654321",
                                                "AB", "desk1"}));
}

} // namespace
