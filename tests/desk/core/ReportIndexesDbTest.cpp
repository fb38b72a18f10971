// The report indexes: in the dumps, made once at the master unlock on a server without them, never twice.
#include "desk/core/ReportIndexes.h"

#include "desk/core/MasterUnlock.h"
#include "desk/core/modDeklaration.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using test::TestDatabase;

namespace {

// Returns the index's columns in their order within the index, joined by commas. An index that
// does not exist gives no rows, so group_concat yields null and coalesce turns it into "". For
// example, MSNDate gives "MSN,ContentDate".
QString columnsOf(const char *database, const char *table, const char *index)
{
    return TestDatabase::scalar("select coalesce(group_concat(COLUMN_NAME order by SEQ_IN_INDEX), '') "
                                "from information_schema.STATISTICS where TABLE_SCHEMA=? and TABLE_NAME=? "
                                "and INDEX_NAME=?",
                                {QString::fromLatin1(database), QString::fromLatin1(table), QString::fromLatin1(index)});
}

// Server-wide count of ALTER TABLE statements. Reading it before and after an unlock shows whether
// that unlock altered anything.
QString alterTables() { return TestDatabase::scalar("select VARIABLE_VALUE from information_schema.GLOBAL_STATUS "
                                                    "where VARIABLE_NAME='COM_ALTER_TABLE'"); }

class ReportIndexesDbTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from a fresh demo dump, so indexes dropped by one test never carry into
        // the next.
        TestDatabase::reset(test::Dump::Demo);
        sqlServerHost = TestDatabase::host();
        iniFilePath = appData.iniPath();
        TestDatabase::connectUser(dbConnection);
    }
    void TearDown() override { dbConnection.Close(); }

    static MasterUnlock::Result unlock()
    {
        return MasterUnlock([] { return QString(); }).Run(TestDatabase::masterPassword());
    }

    test::TempAppData appData;
};

TEST_F(ReportIndexesDbTest, TheDumpsHaveThem)
{
    db::Connection root;
    TestDatabase::connectRoot(root);
    // Zero from both dumps means neither lacks any report index.
    EXPECT_EQ(CreateMissingReportIndexes(root), 0);
    TestDatabase::reset(test::Dump::Empty);
    EXPECT_EQ(CreateMissingReportIndexes(root), 0);
}

TEST_F(ReportIndexesDbTest, MadeOnceAtUnlockOnAServerWithoutThem)
{
    db::Connection root;
    TestDatabase::connectRoot(root);
    // Three indexes in two schemas are dropped. The unlock must remake each with its exact column
    // order and keep every row of msnlogs, which the row count checks.
    root.Execute("alter table ardena_user.msnlogs drop index MSNDateSums");
    root.Execute("alter table ardena_user.msg_content drop index MSNDate");
    root.Execute("alter table ardena_client.msn_data drop index CustomerID");
    const QString msnlogsRows = TestDatabase::scalar("select count(*) from ardena_user.msnlogs");

    ASSERT_EQ(unlock(), MasterUnlock::Result::Unlocked);
    EXPECT_EQ(columnsOf("ardena_user", "msnlogs", "MSNDateSums"), "MSN,LogDate,Calls,eMail,SMS,Fax,Print,Duration");
    EXPECT_EQ(columnsOf("ardena_user", "msg_content", "MSNDate"), "MSN,ContentDate");
    EXPECT_EQ(columnsOf("ardena_client", "msn_data", "CustomerID"), "CustomerID");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.msnlogs"), msnlogsRows);
    EXPECT_EQ(TestDatabase::scalar("select DBVersion from ardena_master.settings"), "2241");

    // The next unlock finds them and alters nothing.
    dbConnection.Close();
    // The counter is read only after reconnecting, so it covers nothing but the second unlock.
    TestDatabase::connectUser(dbConnection);
    const QString altersBefore = alterTables();
    ASSERT_EQ(unlock(), MasterUnlock::Result::Unlocked);
    EXPECT_EQ(alterTables(), altersBefore);
}

// Another desk holds msnlogs (an open transaction, a long report): the unlock
// waits for it a few seconds only, since every call logged meanwhile waits
// behind the index's lock; the next unlock makes the index.
TEST_F(ReportIndexesDbTest, ATableInUseIsLeftForTheNextUnlock)
{
    db::Connection root;
    TestDatabase::connectRoot(root);
    root.Execute("alter table ardena_user.msnlogs drop index MSNDateSums");
    db::Connection reader;
    TestDatabase::connectRoot(reader);
    // The open transaction keeps its lock on msnlogs after the select, so any ALTER on that table
    // has to wait until the commit.
    reader.Execute("begin");
    reader.Execute("select count(*) from ardena_user.msnlogs");
    // Ends the transaction at the latest after this, so that a faulty
    // unlock fails here rather than hangs.
    std::atomic<bool> held{true}, unlocked{false};
    // Commits once the unlock has returned, or after 60 s at the latest.
    std::thread release([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!unlocked && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Cleared before the commit, so a true value at the check below proves the unlock returned
        // while the reader still held the table.
        held = false;
        reader.Execute("commit");
    });

    EXPECT_EQ(unlock(), MasterUnlock::Result::Unlocked);
    EXPECT_TRUE(held);
    unlocked = true;
    release.join();
    // "" because the index is still missing: the unlock skipped the table in use rather than
    // waiting for it.
    EXPECT_EQ(columnsOf("ardena_user", "msnlogs", "MSNDateSums"), "");

    dbConnection.Close();
    TestDatabase::connectUser(dbConnection);
    // The reader has committed, so this unlock finds the table free and makes the index.
    ASSERT_EQ(unlock(), MasterUnlock::Result::Unlocked);
    EXPECT_EQ(columnsOf("ardena_user", "msnlogs", "MSNDateSums"), "MSN,LogDate,Calls,eMail,SMS,Fax,Print,Duration");
}

} // namespace
