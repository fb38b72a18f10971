// Tests of WriteGlobalLog: one globallogs row with the ten columns, on the shared connection.
#include "desk/core/GlobalLog.h"

#include "common/db/Error.h"
#include "desk/core/modDeklaration.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

class GlobalLogDbTest : public testing::Test {
protected:
    // Each test starts from the demo dump with the shared dbConnection logged on through
    // connectUser. The three globals set here are expected back in the UserName, UserInitials and
    // ComputerName columns.
    void SetUp() override {
        TestDatabase::reset(test::Dump::Demo);
        TestDatabase::connectUser(dbConnection);
        currentUserName = "jdoe";
        currentUserInitials = "JD";
        localComputerName = "DESK-07";
    }
    void TearDown() override { dbConnection.Close(); }
};

TEST_F(GlobalLogDbTest, WritesOneRowWithAllColumnsAndLeavesArdenaUserCurrent) {
    // The date is taken before the write and again after it, so a run that crosses midnight still
    // passes.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    WriteGlobalLog("sent message to a'b@example.org", LogNotice, "0301234501", "0307654321");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs"), "1");
    // concat_ws joins eight columns with '|'. The event keeps its quote as written, and LogNotice
    // is expected to be stored as level 1.
    EXPECT_EQ(TestDatabase::scalar("select concat_ws('|', LogEvent, LogLevel, MSN, CallerNr, UserName, UserInitials, "
                                   "ComputerName, Version) from ardena_user.globallogs"),
              "sent message to a'b@example.org|1|0301234501|0307654321|jdoe|JD|DESK-07|v2.24c");
    const QString date = TestDatabase::scalar("select LogDate from ardena_user.globallogs");
    EXPECT_TRUE(date == today || date == QDate::currentDate().toString(Qt::ISODate)) << date.toStdString();
    // LogTime must hold the time of the write, not an empty 00:00:00.
    EXPECT_NE(TestDatabase::scalar("select LogTime from ardena_user.globallogs"), "00:00:00");

    // After the write, the shared connection's current database is expected to be ardena_user.
    dbRecordset.Open("select DATABASE() as d", dbConnection);
    EXPECT_EQ(dbRecordset.Fields("d").Value(), "ardena_user");
    dbRecordset.Close();

    // Empty MSN and caller number are stored as empty strings, and LogError is expected to be
    // stored as level 2.
    WriteGlobalLog("login as MASTER failed", LogError, "", "");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs where LogLevel=2 and MSN=''"), "1");
}

TEST_F(GlobalLogDbTest, ErrorsGoToTheCaller) {
    // With the shared connection closed, WriteGlobalLog does not swallow the failure: db::Error
    // reaches the caller.
    dbConnection.Close();
    EXPECT_THROW(WriteGlobalLog("manual call", LogInfo, "1", "2"), db::Error);
}

} // namespace
