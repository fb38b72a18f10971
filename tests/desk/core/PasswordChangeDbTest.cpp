// Tests of PasswordChange: the master account's new password, quotes included, and the refusals.
#include "desk/core/PasswordChange.h"

#include "common/db/Error.h"
#include "desk/core/modDeklaration.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

class PasswordChangeDbTest : public testing::Test {
protected:
    void SetUp() override {
        TestDatabase::reset(test::Dump::Demo);
        TestDatabase::connectMaster(dbConnection);
    }
    void TearDown() override { dbConnection.Close(); }

    static bool masterLogsOnWith(const QString &password) {
        db::Connection c;
        try {
            c.Open(TestDatabase::host(), "ardena_master", password);
            return true;
        } catch (const db::Error &) {
            return false;
        }
    }
};

TEST_F(PasswordChangeDbTest, NewPasswordWithQuotesIsTakenAsTyped) {
    const QString typed = "n3w') , password('x";
    EXPECT_EQ(PasswordChange::Change(typed, typed), PasswordChange::Result::Changed);
    EXPECT_TRUE(masterLogsOnWith(typed));
    EXPECT_FALSE(masterLogsOnWith(TestDatabase::masterPassword()));
    EXPECT_EQ(TestDatabase::scalar("select concat(LogEvent, '@', LogLevel) from ardena_user.globallogs"),
              "changed master password@1");
}

TEST_F(PasswordChangeDbTest, EntriesDifferingOnlyInCaseChangeNothing) {
    EXPECT_EQ(PasswordChange::Change("Secret", "secret"), PasswordChange::Result::Mismatch);
    EXPECT_TRUE(masterLogsOnWith(TestDatabase::masterPassword()));
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs"), "0");
}

TEST_F(PasswordChangeDbTest, AnEmptyPasswordIsRefusedAndTheOldOneStays) {
    EXPECT_EQ(PasswordChange::Change("", ""), PasswordChange::Result::Empty);
    EXPECT_FALSE(masterLogsOnWith(""));
    EXPECT_TRUE(masterLogsOnWith(TestDatabase::masterPassword()));
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs"), "0");
}

// A server that takes no changes (read-only for accounts without admin
// rights): Refused, with the server's reason, and nothing logged.
TEST_F(PasswordChangeDbTest, RefusalIsReportedWithTheServersReasonAndNotLogged) {
    db::Connection root;
    TestDatabase::connectRoot(root);
    root.Execute("set global read_only=1");
    QString reason;
    const auto result = PasswordChange::Change("n3w'pw", "n3w'pw", &reason);
    root.Execute("set global read_only=0");
    EXPECT_EQ(result, PasswordChange::Result::Refused);
    EXPECT_TRUE(reason.startsWith("MySQL error 1290: The MariaDB server is running with the --read-only option"))
        << reason.toStdString();
    EXPECT_TRUE(masterLogsOnWith(TestDatabase::masterPassword()));
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs"), "0");

    dbConnection.Close();
    EXPECT_EQ(PasswordChange::Change("abc", "abc", &reason), PasswordChange::Result::Refused);
    EXPECT_EQ(reason, "The database connection is not open");
}

TEST(PasswordChangeReason, NeverShowsTheNewPassword) {
    const QString password = "pa\\ss'1";
    const struct {
        const char *name;
        db::Error error;
        const char *reason;
    } cases[] = {
        {"plain", db::Error(db::StatementFailed, "MySQL error 1290: read-only", 1290), "MySQL error 1290: read-only"},
        {"quoted-as-typed", db::Error(db::StatementFailed, "MySQL error 1819: bad pa\\ss'1 here", 1819),
         "MySQL error 1819"},
        {"quoted-escaped", db::Error(db::StatementFailed, "MySQL error 1819: near 'pa\\\\ss\\'1'", 1819),
         "MySQL error 1819"},
        {"parse-error", db::Error(db::StatementFailed, "MySQL error 1064: near 'pa' at line 1", 1064),
         "MySQL error 1064"},
        {"layer-error", db::Error(db::NotOpen, "not open: pa\\ss'1"), "Error #40008"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PasswordChange::RefusalReason(c.error, password), c.reason) << c.name;
}

} // namespace
