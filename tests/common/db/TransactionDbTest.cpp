// Tests of db::Transaction against the real server: what a commit keeps and what leaving the scope undoes.
#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

class TransactionDbTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestDatabase::reset(test::Dump::Demo); }
    void SetUp() override { TestDatabase::connectUser(conn, QStringLiteral("ardena_user")); }

    // Counted on another logon: only what was committed shows there.
    static QString committedRows(const QString &nr)
    {
        // The count comes back as text, so the tests compare it with "0", "1" and "2".
        return TestDatabase::scalar(QStringLiteral("select count(*) from ardena_user.callers where CallerNr=?"), {nr});
    }
    void addCaller(const QString &nr)
    {
        // CallerNr takes duplicates here: the first test adds the same number twice and counts 2.
        conn.Execute(QStringLiteral("insert into `callers` (CallerNr, CallerPerson) values (?, 'p')"), {nr});
    }

    db::Connection conn;
};

TEST_F(TransactionDbTest, RowsShowElsewhereOnlyOnceCommitted)
{
    {
        db::Transaction transaction(conn);
        addCaller(QStringLiteral("t-commit"));
        addCaller(QStringLiteral("t-commit"));
        // Both inserts have run on conn, yet the other logon still counts none.
        EXPECT_EQ(committedRows(QStringLiteral("t-commit")), "0");
        transaction.Commit();
    }
    // Only once Commit has run and the scope has closed does the other logon see both rows.
    EXPECT_EQ(committedRows(QStringLiteral("t-commit")), "2");
}

TEST_F(TransactionDbTest, ScopeLeftWithoutCommitUndoesItsRowsAndKeepsTheError)
{
    try {
        // The failing insert throws out of this scope, so the transaction ends without Commit and
        // the insert before it is undone.
        db::Transaction transaction(conn);
        addCaller(QStringLiteral("t-error"));
        conn.Execute(QStringLiteral("insert into `no_such_table` (x) values (?)"), {1});
        FAIL() << "the statement on a missing table went through";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), db::StatementFailed);
        // 1146 is the server's error for a table that does not exist, kept in the thrown error.
        EXPECT_EQ(e.serverErrno(), 1146u) << e.description().toStdString();
    }
    {
        // Leaving a scope normally without Commit undoes its rows just as leaving it by an error
        // does.
        db::Transaction transaction(conn);
        addCaller(QStringLiteral("t-return"));
    }
    EXPECT_EQ(committedRows(QStringLiteral("t-error")), "0");
    EXPECT_EQ(committedRows(QStringLiteral("t-return")), "0");

    // Rolled back on the connection itself, which writes straight through again.
    EXPECT_EQ(conn.Execute(QStringLiteral("delete from `callers` where CallerNr in ('t-error', 't-return')")), 0u);
    // With no transaction open any more, this insert is committed at once, so the other logon
    // counts 1.
    addCaller(QStringLiteral("t-after"));
    EXPECT_EQ(committedRows(QStringLiteral("t-after")), "1");
}

} // namespace
