// Tests of db::RowStream against the real server: rows one by one, NULLs, early close, errors.
#include "common/db/RowStream.h"

#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

class RowStreamDbTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestDatabase::reset(test::Dump::Demo); }
    void SetUp() override { TestDatabase::connectUser(conn, QStringLiteral("ardena_user")); }

    db::Connection conn;
};

TEST_F(RowStreamDbTest, ReadsEveryRowInTurnWithBoundValues)
{
    db::RowStream rows(conn, "select seq as n, if(seq % 2, null, concat('r', seq, ?)) as Text from seq_1_to_5000",
                       {"\u00e9'"});
    const int n = rows.Column("N"), text = rows.Column("text");
    EXPECT_EQ(rows.Column("missing"), -1);
    int count = 0;
    while (rows.Next()) {
        ++count;
        ASSERT_EQ(rows.Value(n), QString::number(count));
        ASSERT_EQ(rows.Value(text), count % 2 ? QString() : QStringLiteral("r%1\u00e9'").arg(count));
    }
    EXPECT_EQ(count, 5000);
    EXPECT_FALSE(rows.Next());
}

// The rest of an early closed result is dropped: the connection goes on.
TEST_F(RowStreamDbTest, ClosingEarlyLeavesTheConnectionUsable)
{
    {
        db::RowStream rows(conn, "select seq from seq_1_to_100000");
        ASSERT_TRUE(rows.Next());
    }
    db::Recordset rs;
    rs.Open("select count(*) as n from `callers`", conn);
    EXPECT_FALSE(rs.Fields("n").Value().isEmpty());
}

// A long rest is not read to be dropped: closing returns at once, the
// server is told to end the query, and the connection logs on again. A
// one-row answer read to its row keeps its logon.
TEST_F(RowStreamDbTest, ClosingALongAnswerEarlyNeitherWaitsNorLeavesTheQueryRunning)
{
    const std::uint64_t before = conn.ServerConnectionId();
    {
        db::RowStream count(conn, "select count(*) from seq_1_to_10");
        ASSERT_TRUE(count.Next());
    }
    EXPECT_EQ(conn.ServerConnectionId(), before);
    QElapsedTimer closing;
    {
        db::RowStream rows(conn, "select seq, repeat('r', 200) from seq_1_to_100000000");
        ASSERT_TRUE(rows.Next());
        closing.start();
    }
    EXPECT_TRUE(test::endedBeforeItsLimit(closing.elapsed(), conn.StatementLimit()));
    const QString listed = QStringLiteral("select count(*) from information_schema.processlist where ID=%1").arg(before);
    EXPECT_TRUE(test::waitUntil([&] { return TestDatabase::scalar(listed) == "0"; }))
        << "the server still runs the abandoned query";
    db::Recordset rs;
    rs.Open("select count(*) as n from `callers`", conn);
    EXPECT_FALSE(rs.Fields("n").Value().isEmpty());
    EXPECT_NE(conn.ServerConnectionId(), before);
}

TEST_F(RowStreamDbTest, ARefusedQueryThrowsAndTheConnectionGoesOn)
{
    EXPECT_THROW(db::RowStream(conn, "select * from `no_such_table`"), db::Error);
    db::RowStream rows(conn, "select 1 as one");
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ(rows.Value(0), "1");
}

// A server that takes longer than the connection's statement limit ends the
// stream as a lost connection; a longer limit lets the same query finish.
TEST_F(RowStreamDbTest, WaitsForTheServerAtMostTheStatementLimit)
{
    conn.SetStatementLimit(300);
    try {
        db::RowStream rows(conn, "select sleep(2) as s");
        rows.Next();
        FAIL() << "the stream waited past its limit";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.LostConnection()) << e.description().toStdString();
    }
    db::ScopedStatementLimit longer(conn, 5000);
    db::RowStream rows(conn, "select sleep(1) as s");
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ(rows.Value(0), "0");
}

} // namespace
