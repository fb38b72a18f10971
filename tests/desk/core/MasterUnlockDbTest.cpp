// Tests of MasterUnlock and SchemaUpgrade: master and root logons, and the upgrade of older layouts to 2241.
#include "desk/core/MasterUnlock.h"

#include "common/db/Error.h"
#include "desk/core/SchemaUpgrade.h"
#include "desk/core/modDeklaration.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

// Takes the demo database back to the layout it had at `version` ("" for a
// database never converted) by undoing the later steps as root.
void downgradeTo(const QString &version) {
    db::Connection root;
    TestDatabase::connectRoot(root);
    const int v = SchemaUpgrade::VersionNumber(version);
    auto run = [&](const char *sql) { root.Execute(QString::fromUtf8(sql)); };
    if (v < 2241) run("delete from ardena_client.customers where ID=-1");
    if (v < 2240) {
        run("drop table ardena_client.customers");
        run("alter table ardena_client.msn_data drop column CustomerID, drop column ID, add primary key (MSN)");
    }
    if (v < 2231) {
        run("alter table ardena_master.settings drop column CloseWinAfterRingStops");
        run("alter table ardena_client.msn_data modify ImpInfo varchar(255) not null default '', "
            "modify Info varchar(255) not null default '', modify StdCallerInfos varchar(255) not null default ''");
    }
    if (v < 2221) {
        run("drop table ardena_user.msg_content");
        run("drop table ardena_client.msg_outbox");
    }
    if (v < 2218) run("alter table ardena_master.settings drop column MailCharSet");
    if (version.isEmpty()) {
        run("alter table ardena_master.settings modify DBVersion varchar(10) not null default ''");
        for (const char *grant : {"REVOKE CREATE,DROP,ALTER ON `ardena\\_master`.* FROM 'ardena_master'@'%'",
                                  "REVOKE CREATE,DROP,ALTER ON `ardena\\_user`.* FROM 'ardena_master'@'%'",
                                  "REVOKE CREATE,DROP,ALTER ON `ardena\\_client`.* FROM 'ardena_master'@'%'"})
            run(grant);
    }
    root.Execute("update ardena_master.settings set DBVersion=?", {version});
}

QString logEvents() {
    return TestDatabase::scalar("select coalesce(group_concat(concat(LogEvent, '@', LogLevel) "
                                "separator '|'), '') from ardena_user.globallogs");
}

class MasterUnlockDbTest : public testing::Test {
protected:
    void SetUp() override {
        TestDatabase::reset(test::Dump::Demo);
        sqlServerHost = TestDatabase::host();
        iniFilePath = appData.iniPath();
        TestDatabase::connectUser(dbConnection);
    }
    void TearDown() override { dbConnection.Close(); }

    // The unlock with a root prompt that counts its calls.
    MasterUnlock::Result unlock(const QString &masterPassword, const QString &rootPassword) {
        MasterUnlock u([&] {
            ++rootPrompts;
            return rootPassword;
        });
        const auto r = u.Run(masterPassword);
        version = u.CurrentVersion();
        return r;
    }

    test::TempAppData appData;
    int rootPrompts = 0;
    QString version;
};

TEST_F(MasterUnlockDbTest, CurrentDatabaseRunsNoStep) {
    EXPECT_EQ(unlock(TestDatabase::masterPassword(), "unused"), MasterUnlock::Result::Unlocked);
    EXPECT_EQ(rootPrompts, 0);
    EXPECT_EQ(version, "2241");
    EXPECT_EQ(dbConnection.User(), "ardena_master");
    EXPECT_EQ(logEvents(), "logged in as MASTER@0");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_client.customers where ID=-1"), "1");
}

TEST_F(MasterUnlockDbTest, WrongMasterPasswordFallsBackToUser) {
    EXPECT_EQ(unlock("wrong", "unused"), MasterUnlock::Result::MasterLogonFailed);
    EXPECT_EQ(dbConnection.User(), "ardena_user");
    EXPECT_TRUE(dbConnection.IsOpen());
    EXPECT_EQ(logEvents(), "login as MASTER failed@2");
    const QString all = TestDatabase::scalar("select group_concat(LogEvent) from ardena_user.globallogs");
    EXPECT_FALSE(all.contains("wrong"));
}

TEST_F(MasterUnlockDbTest, UnconvertedDatabaseWithWrongRootPasswordStaysUnconverted) {
    downgradeTo("");
    EXPECT_EQ(unlock(TestDatabase::masterPassword(), "not-root"), MasterUnlock::Result::RootLogonFailed);
    EXPECT_EQ(rootPrompts, 1);
    EXPECT_EQ(dbConnection.User(), "ardena_user");
    EXPECT_EQ(logEvents(), "login as ROOT failed@2");
    EXPECT_EQ(TestDatabase::scalar("select DBVersion from ardena_master.settings"), "");
}

// From each older layout the chain runs exactly the missing steps and leaves
// the rows they write.
TEST_F(MasterUnlockDbTest, OlderLayoutsAreBroughtTo2241) {
    struct Case {
        QString from;
        QString logged;
        int rootPrompts;
    };
    const Case cases[] = {
        {"", "2212|2218|2221|2231|2240|2241", 1},
        {"0", "2218|2221|2231|2240|2241", 0},
        {"2218abc", "2221|2231|2240|2241", 0},
        {"2231", "2240|2241", 0},
        {"2240", "2241", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from.toStdString());
        TestDatabase::reset(test::Dump::Demo);
        TestDatabase::connectUser(dbConnection);
        const QString msnRows = TestDatabase::scalar("select count(*) from ardena_client.msn_data");
        downgradeTo(c.from);
        rootPrompts = 0;

        ASSERT_EQ(unlock(TestDatabase::masterPassword(), TestDatabase::rootPassword()), MasterUnlock::Result::Unlocked);
        EXPECT_EQ(rootPrompts, c.rootPrompts);
        EXPECT_EQ(version, "2241");
        QString expected;
        for (const QString &step : c.logged.split('|')) expected += "Updated DB to " + step + "@1|";
        EXPECT_EQ(logEvents(), expected + "logged in as MASTER@0");

        EXPECT_EQ(TestDatabase::scalar("select DBVersion from ardena_master.settings"), "2241");
        EXPECT_EQ(TestDatabase::scalar("select DATA_TYPE from information_schema.COLUMNS where TABLE_SCHEMA="
                                       "'ardena_master' and TABLE_NAME='settings' and COLUMN_NAME='DBVersion'"),
                  "int");
        const int from = SchemaUpgrade::VersionNumber(c.from);
        if (from < 2218) {
            EXPECT_EQ(TestDatabase::scalar("select MailCharSet from ardena_master.settings"), "ISO-8859-1");
        }
        if (from < 2231) {
            EXPECT_EQ(TestDatabase::scalar("select CloseWinAfterRingStops from ardena_master.settings"), "1");
        }
        EXPECT_EQ(TestDatabase::scalar("select CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS where "
                                       "TABLE_SCHEMA='ardena_client' and TABLE_NAME='msn_data' and COLUMN_NAME='ImpInfo'"),
                  "2000");
        EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_client.msn_data"), msnRows);
        if (from < 2240) {
            EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_client.msn_data where CustomerID<>-1"), "0");
        }
        EXPECT_EQ(TestDatabase::scalar("select DisplayName from ardena_client.customers where ID=-1"), "<none>");
        EXPECT_EQ(TestDatabase::scalar("select count(*) from information_schema.TABLES where TABLE_NAME in "
                                       "('msg_content', 'msg_outbox', 'customers')"),
                  "3");

        // The shared account may add deliveries, and the master account may alter tables.
        db::Connection user;
        TestDatabase::connectUser(user, "ardena_client");
        EXPECT_NO_THROW(user.Execute("insert into msg_outbox (MSN) values (?)", {"0301"}));
        EXPECT_NO_THROW(dbConnection.Execute("alter table ardena_master.msn add column Probe int"));
        dbConnection.Execute("alter table ardena_master.msn drop column Probe");
    }
}

// Without a root logon in the same unlock a refused statement stops the
// chain before its number is written.
TEST_F(MasterUnlockDbTest, RefusedStepWithoutConversionStopsTheChain) {
    downgradeTo("2231");
    db::Connection root;
    TestDatabase::connectRoot(root);
    root.Execute("create table ardena_client.customers (ID int primary key)"); // another desk got there first
    MasterUnlock u([] { return QString(); });
    EXPECT_THROW(u.Run(TestDatabase::masterPassword()), db::Error);
    EXPECT_EQ(TestDatabase::scalar("select DBVersion from ardena_master.settings"), "2231");
    EXPECT_EQ(logEvents(), "");
}

TEST(SchemaUpgradeVersion, LeadingNumberOfTheText) {
    EXPECT_EQ(SchemaUpgrade::VersionNumber(""), 0);
    EXPECT_EQ(SchemaUpgrade::VersionNumber("abc"), 0);
    EXPECT_EQ(SchemaUpgrade::VersionNumber("2231"), 2231);
    EXPECT_EQ(SchemaUpgrade::VersionNumber(" 2221x"), 2221);
    EXPECT_EQ(SchemaUpgrade::VersionNumber("99999999999999"), SchemaUpgrade::LatestVersion);
}

} // namespace
