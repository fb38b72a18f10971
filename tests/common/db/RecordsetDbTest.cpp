// Tests of db::Recordset against the real server: reading, adding, changing and deleting rows.
#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

// The dump is reloaded before every test, so each test starts from the demo rows whatever the ones
// before it wrote. conn starts on ardena_master, where unqualified `msn` is found.
class RecordsetDbTest : public testing::Test {
protected:
    void SetUp() override {
        TestDatabase::reset(test::Dump::Demo);
        TestDatabase::connectUser(conn);
    }

    db::Connection conn;
    // Shared by the whole test and opened again freely; each Open replaces the rows read before.
    db::Recordset rs;
};

TEST_F(RecordsetDbTest, ReadsRowsInOrderWithFieldsByAnyCase) {
    // The demo holds 5 msn rows. Field names match regardless of case.
    rs.Open("select * From `msn` order by msn", conn);
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.Fields("msn").Value(), "0301234501");
    EXPECT_EQ(rs.Fields("MSN").Value(), "0301234501");
    rs.MoveNext();
    EXPECT_EQ(rs.Fields("Msn").Value(), "0301234502");
    rs.MoveLast();
    EXPECT_EQ(rs.Fields("msn").Value(), "0891234505");
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    // At the end Value gives an empty string instead of throwing.
    EXPECT_EQ(rs.Fields("msn").Value(), "");
    rs.MoveNext(); // past the end stays at the end
    EXPECT_TRUE(rs.Eof());
}

TEST_F(RecordsetDbTest, ReadsEveryTypeAsTextAndEmptyAtEof) {
    conn.SelectDB("ardena_client");
    // Each type is read as text: DATE as yyyy-mm-dd, TIME as hh:mm:ss, and NULL as an empty string
    // that only IsNull tells apart from "".
    rs.Open("select ID, StdYouveBeen, CAST('2026-03-04' AS DATE) AS d, CAST('07:08:09' AS TIME) AS t, NULL AS n "
            "from `msn_data` where MSN=?",
            conn, {"0401234504"});
    EXPECT_EQ(rs.Fields("id").Value(), "4");
    EXPECT_EQ(rs.Fields("StdYouveBeen").Value(), "-1");
    EXPECT_EQ(rs.Fields("d").Value(), "2026-03-04");
    EXPECT_EQ(rs.Fields("t").Value(), "07:08:09");
    EXPECT_EQ(rs.Fields("n").Value(), "");
    EXPECT_TRUE(rs.Fields("n").IsNull());

    conn.SelectDB("ardena_user");
    // With no row matched, the column names are still known: existing columns give "" and only an
    // unknown one throws UnknownField.
    rs.Open("select * from `callers` where CallerNr=?", conn, {"no such number"});
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.Fields("CallerPerson").Value(), "");
    EXPECT_EQ(rs.Fields("TimesOfCalls").Value(), "");
    try {
        rs.Fields("NoSuchColumn");
        FAIL();
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), db::UnknownField);
    }
    rs.Close();
    // Once closed, even a known column throws.
    EXPECT_THROW(rs.Fields("CallerPerson"), db::Error);
}

TEST_F(RecordsetDbTest, AddNewInsertsWithDefaultsAndGivesTheKey) {
    conn.SelectDB("ardena_user");
    rs.Open("select * from `msg_content`", conn);
    rs.AddNew();
    rs.Fields("msn").SetValue("0301234501");
    // Quotes and a backslash must reach the table unchanged, as the scalar check below confirms.
    rs.Fields("CallerPerson").SetValue("O'Neil \\ \"Jr\"");
    rs.Update();
    const auto id = rs.InsertId();
    EXPECT_GT(id, 0u);
    EXPECT_EQ(conn.InsertId(), id);
    // The new row is current, with the server's defaults.
    EXPECT_EQ(rs.Fields("ID").Value(), QString::number(id));
    // These values were never set here: after Update the new row is current with what the server
    // filled in.
    EXPECT_EQ(rs.Fields("ContentDate").Value(), "0000-00-00");
    EXPECT_EQ(rs.Fields("LangID").Value(), "0");
    EXPECT_EQ(TestDatabase::scalar("select CallerPerson from ardena_user.msg_content where ID=?", {id}),
              "O'Neil \\ \"Jr\"");

    // A table without a key, opened without reading it; unset columns keep their defaults.
    rs.OpenForAddNew("callers", conn);
    // OpenForAddNew reads no rows, so the recordset starts at its end.
    EXPECT_TRUE(rs.Eof());
    rs.AddNew();
    rs.Fields("CallerNr").SetValue("0309999");
    rs.Fields("TimesOfCalls").SetValue(1);
    rs.Update();
    // "|1" needs CallerPerson's default to be an empty string; a NULL would make the whole concat
    // NULL.
    EXPECT_EQ(TestDatabase::scalar("select concat(CallerPerson, '|', TimesOfCalls) from ardena_user.callers "
                                   "where CallerNr='0309999'"),
              "|1");
}

TEST_F(RecordsetDbTest, UpdateChangesTheCurrentRowByItsKey) {
    conn.SelectDB("ardena_client");
    rs.Open("select * from `msn_data` order by ID", conn);
    // The second row in ID order, ID 2, which is where the group_concat below should find the
    // change.
    rs.MoveNext();
    rs.Fields("ImpInfo").SetValue("new info");
    rs.Update();
    EXPECT_EQ(rs.RowsChanged(), 1u);
    EXPECT_EQ(rs.Fields("ImpInfo").Value(), "new info");
    EXPECT_EQ(TestDatabase::scalar("select group_concat(ID) from ardena_client.msn_data where ImpInfo='new info'"),
              "2");
    // Without a current row there is nothing to write.
    rs.MoveLast();
    rs.MoveNext();
    // At the end there is no current row, so both writing and deleting throw.
    EXPECT_THROW(rs.Fields("ImpInfo").SetValue("x"), db::Error);
    EXPECT_THROW(rs.Delete(), db::Error);
}

TEST_F(RecordsetDbTest, RowsWithoutKeyAreMatchedExactlyAndOneAtATime) {
    conn.SelectDB("ardena_user");
    // Four rows that differ only in case and a trailing blank, in a table the update below has to
    // match without a key.
    for (const char *nr : {"a", "a", "A", "a "})
        conn.Execute("insert into `activecalls` (MSN, CallerNr, inc) values ('1', ?, 1)", {nr});
    // The column compares without case and trailing blanks: all four come back.
    rs.Open("select * from `activecalls` where MSN='1' and CallerNr='a'", conn);
    ASSERT_EQ(rs.RecordCount(), 4);
    while (rs.Fields("CallerNr").Value() != "A")
        rs.MoveNext();
    rs.Fields("inc").SetValue(0);
    rs.Fields("con").SetValue(1);
    // Only the row read as "A" may change, so the match must be exact, not by the column's
    // comparison. The query finds exactly one row with con=1.
    rs.Update();
    EXPECT_EQ(TestDatabase::scalar("select group_concat(concat('[', CallerNr, ']')) from ardena_user.activecalls "
                                   "where con=1"),
              "[A]");

    // After the update "A" has inc 0, so three rows match. Two of them are identical "a" rows, yet
    // Delete must remove only the current one: 4 becomes 3.
    rs.Open("select * from `activecalls` where MSN='1' and CallerNr='a' and inc=1", conn);
    rs.Delete();
    EXPECT_EQ(rs.RowsChanged(), 1u);
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.activecalls where MSN='1'"), "3");
}

TEST_F(RecordsetDbTest, DeleteKeepsThePositionUntilTheNextMove) {
    conn.SelectDB("ardena_master");
    // Logs conn on again through connectMaster before rows of msn are deleted.
    TestDatabase::connectMaster(conn, "ardena_master");
    rs.Open("select * from `msn` order by MSN", conn);
    int seen = 0;
    // Delete leaves the position where it was, and MoveNext goes on to the following row. All 5
    // rows are seen, and the three starting with 030 go.
    while (!rs.Eof()) {
        ++seen;
        if (rs.Fields("MSN").Value().startsWith("030"))
            rs.Delete();
        rs.MoveNext();
    }
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(TestDatabase::scalar("select group_concat(MSN order by MSN) from ardena_master.msn"),
              "0401234504,0891234505");
}

TEST_F(RecordsetDbTest, SettingsRowChangesWithoutKey) {
    TestDatabase::connectMaster(conn, "ardena_master");
    rs.Open("select * from `settings`", conn);
    EXPECT_EQ(rs.Fields("DBVersion").Value(), "2241");
    rs.Fields("MailCharSet").SetValue("UTF-8");
    // Without a key the row is matched by the values it was read with: 2241 becomes 2240.
    rs.Fields("DBVersion").SetValue("2240");
    rs.Update();
    EXPECT_EQ(TestDatabase::scalar("select concat(DBVersion, MailCharSet) from ardena_master.settings"), "2240UTF-8");
}

TEST_F(RecordsetDbTest, FieldKeepsItsValueAfterCloseAndReopen) {
    rs.Open("select * from `languages` order by LangID", conn);
    // A copied Field keeps its value apart from the recordset. It survives Close and a new Open,
    // but can no longer be written.
    db::Field name = rs.Fields("LangName");
    rs.Close();
    EXPECT_EQ(name.Value(), "English");
    rs.Open("select * from `languages` order by LangID desc", conn);
    EXPECT_EQ(name.Value(), "English");
    EXPECT_EQ(rs.Fields("LangName").Value(), "Deutsch");
    EXPECT_THROW(name.SetValue("x"), db::Error);
}

TEST_F(RecordsetDbTest, WithoutConnectionUsesTheLastOneOrTheDefault) {
    // A recordset opened without a connection uses the one it used last, or this shared default if
    // it has used none.
    db::Connection &shared = db::Connection::Default();
    TestDatabase::connectUser(shared, "ardena_client");
    db::Recordset other;
    other.Open("select count(*) as n from `msn_data`");
    EXPECT_EQ(other.Fields("n").Value(), "5");
    other.Open("select count(*) as n from `languages`", conn);
    other.Open("select count(*) as n from `msn`"); // still conn, on ardena_master
    EXPECT_EQ(other.Fields("n").Value(), "5");
    // The shared connection outlives the test, so it is closed here.
    shared.Close();
}

} // namespace
