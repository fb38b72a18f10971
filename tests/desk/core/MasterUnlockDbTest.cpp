// Tests of MasterUnlock and SchemaUpgrade: master and root logons, and the upgrade of older layouts to 2241.
#include "desk/core/MasterUnlock.h"

#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "desk/core/SchemaLock.h"
#include "desk/core/SchemaUpgrade.h"
#include "desk/core/modDeklaration.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TimeBounds.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using test::TestDatabase;

namespace {

// Takes the demo database back to the layout it had at `version` ("" for a
// database never converted) by undoing the later steps as root.
void downgradeTo(const QString &version) {
    // Undoing the steps alters three schemas and revokes grants, so it runs on a root connection.
    db::Connection root;
    TestDatabase::connectRoot(root);
    // VersionNumber reads the leading number. "" and "0" both give 0, so every undo below runs;
    // "2218abc" gives 2218, so everything except the MailCharSet drop runs.
    const int v = SchemaUpgrade::VersionNumber(version);
    auto run = [&](const char *sql) { root.Execute(QString::fromUtf8(sql)); };
    // Steps are undone newest first: the -1 customer row of 2241, then the customers table and the
    // msn_data key of 2240, and so on.
    if (v < 2241) run("delete from ardena_client.customers where ID=-1");
    if (v < 2240) {
        run("drop table ardena_client.customers");
        // Puts back the primary key on MSN, which the 2240 layout replaces with ID and CustomerID
        // columns.
        run("alter table ardena_client.msn_data drop column CustomerID, drop column ID, add primary key (MSN)");
    }
    if (v < 2231) {
        run("alter table ardena_master.settings drop column CloseWinAfterRingStops");
        // Narrows the three info columns back to 255 characters; after the upgrade the test
        // expects ImpInfo to be 2000 long.
        run("alter table ardena_client.msn_data modify ImpInfo varchar(255) not null default '', "
            "modify Info varchar(255) not null default '', modify StdCallerInfos varchar(255) not null default ''");
    }
    if (v < 2221) {
        run("drop table ardena_user.msg_content");
        run("drop table ardena_client.msg_outbox");
    }
    if (v < 2218) run("alter table ardena_master.settings drop column MailCharSet");
    // Only the never-converted layout also turns DBVersion back into text and revokes CREATE, DROP
    // and ALTER from the master account. That is why only the "" case needs the root password.
    if (version.isEmpty()) {
        run("alter table ardena_master.settings modify DBVersion varchar(10) not null default ''");
        for (const char *grant : {"REVOKE CREATE,DROP,ALTER ON `ardena\\_master`.* FROM 'ardena_master'@'%'",
                                  "REVOKE CREATE,DROP,ALTER ON `ardena\\_user`.* FROM 'ardena_master'@'%'",
                                  "REVOKE CREATE,DROP,ALTER ON `ardena\\_client`.* FROM 'ardena_master'@'%'"})
            run(grant);
    }
    // The version text is bound as a parameter and written last, over whatever the undo steps
    // left.
    root.Execute("update ardena_master.settings set DBVersion=?", {version});
}

// Returns every log row as event@level, joined by '|', or "" when the table is empty, so the tests
// can compare the whole log at once.
QString logEvents() {
    return TestDatabase::scalar("select coalesce(group_concat(concat(LogEvent, '@', LogLevel) "
                                "separator '|'), '') from ardena_user.globallogs");
}

class MasterUnlockDbTest : public testing::Test {
protected:
    // Points the global server host at the test server and the ini path at a temporary per-test
    // file, then opens the shared connection as the user account.
    void SetUp() override {
        TestDatabase::reset(test::Dump::Demo);
        sqlServerHost = TestDatabase::host();
        iniFilePath = appData.iniPath();
        TestDatabase::connectUser(dbConnection);
    }
    void TearDown() override { dbConnection.Close(); }

    // The unlock with a root prompt that counts its calls.
    MasterUnlock::Result unlock(const QString &masterPassword, const QString &rootPassword) {
        // The prompt captures by reference and counts its calls. This lets tests check that the
        // root password is asked for only when a step needs it.
        MasterUnlock u([&] {
            ++rootPrompts;
            return rootPassword;
        });
        const auto r = u.Run(masterPassword);
        // CurrentVersion is read after Run, so version holds the layout the run ended at.
        version = u.CurrentVersion();
        return r;
    }

    test::TempAppData appData;
    int rootPrompts = 0;
    QString version;
};

TEST_F(MasterUnlockDbTest, CurrentDatabaseRunsNoStep) {
    // At 2241 no step runs, so root is never asked. The shared connection becomes ardena_master,
    // and the only log row is the login at level 0.
    EXPECT_EQ(unlock(TestDatabase::masterPassword(), "unused"), MasterUnlock::Result::Unlocked);
    EXPECT_EQ(rootPrompts, 0);
    EXPECT_EQ(version, "2241");
    EXPECT_EQ(dbConnection.User(), "ardena_master");
    EXPECT_EQ(logEvents(), "logged in as MASTER@0");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_client.customers where ID=-1"), "1");
}

TEST_F(MasterUnlockDbTest, WrongMasterPasswordFallsBackToUser) {
    // A failed master logon leaves the shared connection open as ardena_user and logs at level 2.
    // The wrong password must appear in no log row.
    EXPECT_EQ(unlock("wrong", "unused"), MasterUnlock::Result::MasterLogonFailed);
    EXPECT_EQ(dbConnection.User(), "ardena_user");
    EXPECT_TRUE(dbConnection.IsOpen());
    EXPECT_EQ(logEvents(), "login as MASTER failed@2");
    const QString all = TestDatabase::scalar("select group_concat(LogEvent) from ardena_user.globallogs");
    EXPECT_FALSE(all.contains("wrong"));
}

TEST_F(MasterUnlockDbTest, UnconvertedDatabaseWithWrongRootPasswordStaysUnconverted) {
    downgradeTo("");
    // An unconverted layout needs root exactly once. A wrong root password gives RootLogonFailed,
    // and DBVersion stays empty.
    EXPECT_EQ(unlock(TestDatabase::masterPassword(), "not-root"), MasterUnlock::Result::RootLogonFailed);
    EXPECT_EQ(rootPrompts, 1);
    EXPECT_EQ(dbConnection.User(), "ardena_user");
    EXPECT_EQ(logEvents(), "login as ROOT failed@2");
    EXPECT_EQ(TestDatabase::scalar("select DBVersion from ardena_master.settings"), "");
}

// From each older layout the chain runs exactly the missing steps and leaves
// the rows they write.
TEST_F(MasterUnlockDbTest, OlderLayoutsAreBroughtTo2241) {
    // Each case gives the start version, the steps expected in the log, and the number of root
    // prompts. Only "" asks for root, because only that downgrade revokes the master grants.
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
        // Every case downgrades the schema, so each one starts again from a fresh demo dump.
        TestDatabase::reset(test::Dump::Demo);
        TestDatabase::connectUser(dbConnection);
        // The msn_data row count is taken before the downgrade, to show later that no step loses
        // rows.
        const QString msnRows = TestDatabase::scalar("select count(*) from ardena_client.msn_data");
        downgradeTo(c.from);
        rootPrompts = 0;

        ASSERT_EQ(unlock(TestDatabase::masterPassword(), TestDatabase::rootPassword()), MasterUnlock::Result::Unlocked);
        EXPECT_EQ(rootPrompts, c.rootPrompts);
        EXPECT_EQ(version, "2241");
        QString expected;
        // For "2231" this builds "Updated DB to 2240@1|Updated DB to 2241@1|", followed by the
        // login row.
        for (const QString &step : c.logged.split('|')) expected += "Updated DB to " + step + "@1|";
        EXPECT_EQ(logEvents(), expected + "logged in as MASTER@0");

        EXPECT_EQ(TestDatabase::scalar("select DBVersion from ardena_master.settings"), "2241");
        // After the chain, DBVersion is an int column, even where the downgrade had left it as
        // text.
        EXPECT_EQ(TestDatabase::scalar("select DATA_TYPE from information_schema.COLUMNS where TABLE_SCHEMA="
                                       "'ardena_master' and TABLE_NAME='settings' and COLUMN_NAME='DBVersion'"),
                  "int");
        const int from = SchemaUpgrade::VersionNumber(c.from);
        // Columns that a step adds must hold the step's defaults: ISO-8859-1 from 2218 and 1 from
        // 2231.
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
        // When 2240 runs, every existing msn_data row is pointed at the -1 placeholder customer.
        if (from < 2240) {
            EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_client.msn_data where CustomerID<>-1"), "0");
        }
        EXPECT_EQ(TestDatabase::scalar("select DisplayName from ardena_client.customers where ID=-1"), "<none>");
        EXPECT_EQ(TestDatabase::scalar("select count(*) from information_schema.TABLES where TABLE_NAME in "
                                       "('msg_content', 'msg_outbox', 'customers')"),
                  "3");

        // The shared account may add deliveries, and the master account may alter tables.
        db::Connection user;
        // Checks the grants the chain leaves: the shared account inserts into msg_outbox, and the
        // master connection alters a table and then drops the probe column again.
        TestDatabase::connectUser(user, "ardena_client");
        EXPECT_NO_THROW(user.Execute("insert into msg_outbox (MSN) values (?)", {"0301"}));
        EXPECT_NO_THROW(dbConnection.Execute("alter table ardena_master.msn add column Probe int"));
        dbConnection.Execute("alter table ardena_master.msn drop column Probe");
    }
}

// A database whose client tables take utf8mb4 by default: msg_outbox's
// row is then too large, and step 2221 fails after creating msg_content.
class FailingStepDbTest : public MasterUnlockDbTest {
protected:
    // The database charset is put back to latin1 after every test here, even one that stopped
    // early.
    void TearDown() override {
        MasterUnlockDbTest::TearDown();
        setClientCharset("latin1");
    }
    // Changing a database's default charset needs root.
    static void setClientCharset(const char *charset) {
        db::Connection root;
        TestDatabase::connectRoot(root);
        root.Execute(QStringLiteral("alter database ardena_client character set %1").arg(QLatin1String(charset)));
    }
    // Binds schema and table as parameters; returns true only when exactly one such table exists.
    static bool hasTable(const char *schema, const char *table) {
        return TestDatabase::scalar("select count(*) from information_schema.TABLES where TABLE_SCHEMA=? and "
                                    "TABLE_NAME=?",
                                    {schema, table}) == "1";
    }
};

TEST_F(FailingStepDbTest, StopsAtTheStepWithItsErrorAndResumesThereOnceMended) {
    downgradeTo(""); // never converted, master without CREATE/DROP/ALTER
    setClientCharset("utf8mb4");

    // The chain runs 2212 and 2218, then fails at 2221. DBVersion stays 2218, msg_content is kept,
    // msg_outbox is missing, and the shared connection is back on ardena_user.
    EXPECT_EQ(unlock(TestDatabase::masterPassword(), TestDatabase::rootPassword()), MasterUnlock::Result::UpgradeFailed);
    EXPECT_EQ(rootPrompts, 1);
    EXPECT_EQ(TestDatabase::scalar("select DBVersion from ardena_master.settings"), "2218");
    EXPECT_TRUE(hasTable("ardena_user", "msg_content"));
    EXPECT_FALSE(hasTable("ardena_client", "msg_outbox"));
    EXPECT_EQ(dbConnection.User(), "ardena_user");
    EXPECT_TRUE(dbConnection.IsOpen());
    const QString error = TestDatabase::scalar("select LogEvent from ardena_user.globallogs where LogLevel=2");
    EXPECT_TRUE(error.startsWith("Update of DB to 2221 failed: MySQL error 1118")) << error.toStdString();
    // The failure is logged at level 2, after the two completed steps.
    EXPECT_EQ(logEvents(), "Updated DB to 2212@1|Updated DB to 2218@1|" + error + "@2");

    // Unlocking again without mending anything changes nothing and asks no root password.
    rootPrompts = 0;
    TestDatabase::connectUser(dbConnection);
    // The prompt returns an empty password. Because DBVersion is now 2218 rather than empty, the
    // run must not ask for it at all.
    MasterUnlock again([&] { ++rootPrompts; return QString(); });
    EXPECT_EQ(again.Run(TestDatabase::masterPassword()), MasterUnlock::Result::UpgradeFailed);
    // A failed run exposes the step number, the server's error text, and a user message that puts
    // the two together with CR LF.
    EXPECT_EQ(again.FailedStep(), 2221);
    EXPECT_TRUE(again.FailureText().startsWith("MySQL error 1118"));
    EXPECT_TRUE(again.FailureMessage().startsWith("The database could not be updated to version 2221:\r\nMySQL error 1118"))
        << again.FailureMessage().toStdString();
    EXPECT_EQ(rootPrompts, 0);
    EXPECT_EQ(TestDatabase::scalar("select DBVersion from ardena_master.settings"), "2218");

    // Once the cause is gone the chain goes on from 2221, the half-made step included.
    setClientCharset("latin1");
    TestDatabase::connectRoot(dbConnection);
    // The log is cleared as root, so that logEvents below shows only the resumed run.
    dbConnection.Execute("delete from ardena_user.globallogs");
    TestDatabase::connectUser(dbConnection);
    // The chain resumes at 2221, running it again over the msg_content it left behind, and goes on
    // to 2241 without root.
    EXPECT_EQ(unlock(TestDatabase::masterPassword(), "unused"), MasterUnlock::Result::Unlocked);
    EXPECT_EQ(rootPrompts, 0);
    EXPECT_EQ(logEvents(), "Updated DB to 2221@1|Updated DB to 2231@1|Updated DB to 2240@1|Updated DB to 2241@1|"
                           "logged in as MASTER@0");
    EXPECT_EQ(TestDatabase::scalar("select DBVersion from ardena_master.settings"), "2241");
    EXPECT_TRUE(hasTable("ardena_client", "msg_outbox"));
    db::Connection user;
    TestDatabase::connectUser(user, "ardena_client");
    EXPECT_NO_THROW(user.Execute("insert into msg_outbox (MSN) values (?)", {"0301"}));
}

// Every step finds what a step left half done and does only the rest.
TEST_F(MasterUnlockDbTest, HalfDoneStepsAreRunAgainHarmlessly) {
    // "0" keeps the master grants, so the unlock below needs no root password. Root is used only
    // to stage half-done steps.
    downgradeTo("0");
    db::Connection root;
    TestDatabase::connectRoot(root);
    // Each statement does part of a step in advance: both columns with other defaults, a
    // msg_outbox of a different shape, and customers with its -1 row.
    for (const char *sql : {
             "alter table ardena_master.settings add column MailCharSet varchar(50) not null default ''",
             "create table ardena_client.msg_outbox like ardena_user.globallogs",
             "alter table ardena_master.settings add column CloseWinAfterRingStops tinyint(1) not null default 0",
             "create table ardena_client.customers (ID int not null auto_increment primary key, "
             "DisplayName varchar(50) not null default '')",
             "insert into ardena_client.customers values (-1, '<none>')",
         })
        root.Execute(QString::fromUtf8(sql));
    EXPECT_EQ(unlock(TestDatabase::masterPassword(), "unused"), MasterUnlock::Result::Unlocked);
    EXPECT_EQ(version, "2241");
    // The columns already existed with '' and 0, yet the steps still set ISO-8859-1 and 1.
    EXPECT_EQ(TestDatabase::scalar("select concat(MailCharSet, '/', CloseWinAfterRingStops) from ardena_master.settings"),
              "ISO-8859-1/1");
    // One customer row: the -1 placeholder is not inserted a second time.
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_client.customers"), "1");
}

// A desk of UnlockingDesk: asked on stdin, it answers on stdout while its
// window's thread processes events.
class UnlockingDeskProcess {
public:
    UnlockingDeskProcess() {
        // The child's stderr is passed through to the test output. The child gets the test host
        // and the master password as arguments.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(UNLOCKING_DESK, {TestDatabase::host(), TestDatabase::masterPassword()});
    }
    // Allows up to 30 seconds for the child to start.
    bool started() { return process_.waitForStarted(30000); }
    // The answer to one question, or "" when none came within ms.
    QByteArray ask(int ms) {
        process_.write("?\n");
        return line(ms);
    }
    QByteArray line(int ms) {
        // Waits until a whole line is buffered. An expired deadline gives a wait of 0, so the loop
        // ends with "" instead of blocking.
        QDeadlineTimer deadline(ms);
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(int(deadline.remainingTime())) && !process_.canReadLine())
                return QByteArray();
        return process_.readLine().trimmed();
    }
    QByteArray rest(int ms) {
        // Closing stdin lets the desk finish. Whatever it wrote after the last question is
        // returned, trimmed.
        process_.closeWriteChannel();
        process_.waitForFinished(ms);
        return process_.readAll().trimmed();
    }

private:
    QProcess process_;
};

// Two desks unlock while a third holds the upgrade lock: both windows keep
// answering and show that they wait; then one runs the chain and the other
// finds it done.
TEST_F(MasterUnlockDbTest, TwoDesksWaitingForAnUpgradeKeepAnsweringAndRunEachStepOnce) {
    downgradeTo("0");
    db::Connection holder;
    TestDatabase::connectRoot(holder);
    db::Recordset got;
    // The holder takes the named upgrade lock for up to 60 seconds; "1" means it now holds it, so
    // each desk's upgrade has to wait.
    got.Open("select GET_LOCK(?, 60) as g", holder, {SchemaLock::Name});
    ASSERT_EQ(got.Fields("g").Value(), "1");

    std::vector<std::unique_ptr<UnlockingDeskProcess>> desks;
    for (int i = 0; i < 2; ++i) {
        desks.push_back(std::make_unique<UnlockingDeskProcess>());
        ASSERT_TRUE(desks.back()->started());
    }
    // An answer every time, until each shows it waits, and a few times more
    // while it does: a desk held by the wait answers only once the lock goes.
    for (auto &desk : desks) {
        QDeadlineTimer deadline(test::kHangGuardMs);
        QByteArray answer;
        // Any reply starting with "answer" is accepted until "answer 1" shows that the desk waits.
        // A missing reply or the hang guard running out fails the test.
        while ((answer = desk->ask(test::kHangGuardMs)) != "answer 1") {
            ASSERT_TRUE(answer.startsWith("answer")) << "no answer while it waits: " << answer.toStdString();
            ASSERT_FALSE(deadline.hasExpired()) << "the desk never showed that it waits";
        }
    }
    // Five more rounds, 100 ms apart, must each be answered while the lock is held, so a window
    // that blocks on the wait is caught.
    for (int round = 0; round < 5; ++round)
        for (auto &desk : desks) {
            EXPECT_EQ(desk->ask(test::kHangGuardMs), "answer 1");
            QThread::msleep(100);
        }
    // Releasing the lock lets one desk run the chain. The other then finds the work done.
    got.Open("select RELEASE_LOCK(?) as r", holder, {SchemaLock::Name});

    for (auto &desk : desks)
        EXPECT_EQ(desk->rest(120000), "done ardena_master");
    // Sorted by text, each step from 2218 on appears exactly once across both desks. Each desk
    // logs in once, and there is a single placeholder row.
    EXPECT_EQ(TestDatabase::scalar("select group_concat(LogEvent order by LogEvent separator '|') from "
                                   "ardena_user.globallogs where LogEvent like 'Updated%'"),
              "Updated DB to 2218|Updated DB to 2221|Updated DB to 2231|Updated DB to 2240|Updated DB to 2241");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs where LogEvent='logged in as MASTER'"),
              "2");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_client.customers where ID=-1"), "1");
}

TEST(SchemaUpgradeVersion, LeadingNumberOfTheText) {
    // Blanks before the number are skipped. Text without a leading number gives 0, and a number
    // too large is capped at LatestVersion.
    EXPECT_EQ(SchemaUpgrade::VersionNumber(""), 0);
    EXPECT_EQ(SchemaUpgrade::VersionNumber("abc"), 0);
    EXPECT_EQ(SchemaUpgrade::VersionNumber("2231"), 2231);
    EXPECT_EQ(SchemaUpgrade::VersionNumber(" 2221x"), 2221);
    EXPECT_EQ(SchemaUpgrade::VersionNumber("99999999999999"), SchemaUpgrade::LatestVersion);
}

} // namespace
