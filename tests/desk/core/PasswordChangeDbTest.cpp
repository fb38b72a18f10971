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

TEST_F(PasswordChangeDbTest, RefusalIsReportedAndNotLogged) {
    dbConnection.Close();
    EXPECT_EQ(PasswordChange::Change("abc", "abc"), PasswordChange::Result::Refused);
    TestDatabase::connectUser(dbConnection);
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs"), "0");
}

} // namespace
