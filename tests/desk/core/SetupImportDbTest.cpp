// Tests of SetupImport: the host check's answers and the import of the dumps into a bare server.
#include "desk/core/SetupImport.h"

#include "common/IniFile.h"
#include "common/db/Error.h"
#include "desk/core/modDeklaration.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using test::TestDatabase;

namespace {

// No databases and no accounts: a server the system was never set up on.
void bareServer() {
    // Dropping the three databases and both accounts with "if exists" works whether or not an
    // earlier test left them in place.
    db::Connection root;
    TestDatabase::connectRoot(root);
    for (const char *sql : {"drop database if exists ardena_master", "drop database if exists ardena_user",
                            "drop database if exists ardena_client", "drop user if exists 'ardena_user'@'%'",
                            "drop user if exists 'ardena_master'@'%'"})
        root.Execute(QString::fromUtf8(sql));
}

// Reads SQLServer under [ardena] in this test's settings file; "(none)" means the key is absent,
// which tells it apart from a stored empty host.
QString storedHost(const test::TempAppData &appData) {
    return ReadIniValue(appData.iniPath(), "ardena", "SQLServer", "(none)");
}

class SetupImportDbTest : public testing::Test {
protected:
    // Points iniFilePath at this test's own temporary app-data folder and clears sqlServerHost, so
    // a host stored by one test cannot leak into the next.
    void SetUp() override {
        iniFilePath = appData.iniPath();
        sqlServerHost.clear();
    }
    // Closes the shared dbConnection in case the code under test left it open.
    void TearDown() override { dbConnection.Close(); }

    // Constructed before SetUp runs, so iniPath() is valid there.
    test::TempAppData appData;
};

TEST_F(SetupImportDbTest, CheckOnAnInstalledServerStoresTheHost) {
    // The Empty dump still sets up the accounts, so the check can log on.
    TestDatabase::reset(test::Dump::Empty);
    const auto check = SetupImport::CheckHost(TestDatabase::host());
    EXPECT_EQ(check.result, SetupImport::CheckResult::Connected);
    // CheckHost leaves the shared connection closed even after a successful logon, and keeps the
    // host both for the session and in the settings file.
    EXPECT_FALSE(dbConnection.IsOpen());
    EXPECT_EQ(sqlServerHost, TestDatabase::host());
    EXPECT_EQ(storedHost(appData), TestDatabase::host());
    // For a Connected result the host argument does not appear in the message.
    EXPECT_EQ(SetupImport::CheckMessage(check, "x"), "Connecton established successfully!");
}

TEST_F(SetupImportDbTest, CheckWithoutAccountsOffersTheImportThenImportSetsUpEverything) {
    bareServer();
    const auto check = SetupImport::CheckHost(TestDatabase::host());
    // Without the accounts the check reports NotInitialized and stores nothing: sqlServerHost
    // stays empty and the settings key is absent.
    EXPECT_EQ(check.result, SetupImport::CheckResult::NotInitialized);
    EXPECT_EQ(sqlServerHost, "");
    EXPECT_EQ(storedHost(appData), "(none)");

    std::vector<std::pair<QString, int>> steps;
    // The label must always be the percent after a space; for example, 42 gives " 42%".
    const auto import = SetupImport::ImportDumps(TestDatabase::host(), TestDatabase::rootPassword(), true,
                                                 TestDatabase::sqlDir(), [&](const QString &status, int percent, const QString &label) {
                                                     steps.emplace_back(status, percent);
                                                     EXPECT_EQ(label, QString(" %1%").arg(percent));
                                                 });
    ASSERT_EQ(import.result, SetupImport::ImportResult::Initialized);
    EXPECT_EQ(SetupImport::ImportMessage(import), "The database has been initialized!");
    EXPECT_EQ(storedHost(appData), TestDatabase::host());
    EXPECT_FALSE(dbConnection.IsOpen());

    ASSERT_FALSE(steps.empty());
    // With true the demo dump is imported first; the other tests pass false and need only
    // ardena_dump_empty.sql besides ardena_users.sql.
    EXPECT_EQ(steps.front().first, "Status: importing 'ardena_dump_demo.sql' ...");
    EXPECT_EQ(steps.back().first, "Status: importing 'ardena_users.sql' ...");
    // Within one file the percent never goes down; it may start lower again when the status moves
    // to the next file.
    for (size_t i = 1; i < steps.size(); ++i)
        if (steps[i].first == steps[i - 1].first) {
            EXPECT_GE(steps[i].second, steps[i - 1].second);
        }
    EXPECT_GE(steps.back().second, 90);
    EXPECT_LE(steps.back().second, 100);

    // The settings row and the client data come from the imported demo dump.
    EXPECT_EQ(TestDatabase::scalar("select DBVersion from ardena_master.settings"), "2241");
    EXPECT_NE(TestDatabase::scalar("select count(*) from ardena_client.msn_data"), "0");
    // A fresh check now connects, so the accounts created by ardena_users.sql work.
    EXPECT_EQ(SetupImport::CheckHost(TestDatabase::host()).result, SetupImport::CheckResult::Connected);
}

TEST_F(SetupImportDbTest, WrongRootPasswordAndMissingDumpStoreNothing) {
    TestDatabase::reset(test::Dump::Empty);
    // With a wrong root password the import stops at the root logon.
    const auto wrong = SetupImport::ImportDumps(TestDatabase::host(), "not-root", false, TestDatabase::sqlDir());
    EXPECT_EQ(wrong.result, SetupImport::ImportResult::RootLogonFailed);
    EXPECT_TRUE(SetupImport::ImportMessage(wrong).startsWith(
        "An unknown error occured while connecting to the MySQL server!\r\nBelow you can find more information "
        "about the error message\r\n\r\n"));
    // The password that was typed must not appear in the message.
    EXPECT_FALSE(SetupImport::ImportMessage(wrong).contains("not-root"));

    QTemporaryDir dir;
    // Only the empty dump is copied, so the import with false finds its first file but not
    // ardena_users.sql.
    QFile::copy(TestDatabase::sqlDir() + "/ardena_dump_empty.sql", dir.path() + "/ardena_dump_empty.sql");
    bareServer();
    const auto missing = SetupImport::ImportDumps(TestDatabase::host(), TestDatabase::rootPassword(), false, dir.path());
    EXPECT_EQ(missing.result, SetupImport::ImportResult::DumpMissing);
    EXPECT_EQ(SetupImport::ImportMessage(missing), "MySQL dump file 'ardena_users.sql' cannot be found!\r\nAborting!");
    // The missing dump is reported before anything is created: none of the three databases exist
    // and no host is stored.
    EXPECT_EQ(TestDatabase::scalar("select count(*) from information_schema.SCHEMATA where SCHEMA_NAME in "
                                   "('ardena_master', 'ardena_user', 'ardena_client')"), "0");
    EXPECT_EQ(storedHost(appData), "(none)");
    EXPECT_EQ(sqlServerHost, "");
}

// The shipped dumps copied to a folder, each file's bytes changed by `edit`.
void copyDumps(const QTemporaryDir &dir, const std::function<QByteArray(const QString &, QByteArray)> &edit) {
    // Each shipped file is read whole, passed through edit with its name, and written under the
    // same name in dir.
    for (const char *name : {"ardena_dump_empty.sql", "ardena_users.sql"}) {
        QFile in(TestDatabase::sqlDir() + '/' + name);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(dir.path() + '/' + name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(edit(QString::fromLatin1(name), in.readAll()));
    }
}

// Dumps that lost their CR LF read as one line each: nothing is created,
// and the set-up says so instead of storing a host the desk cannot use.
TEST_F(SetupImportDbTest, DumpsWithLfLineEndsAreReportedAndTheHostIsNotStored) {
    QTemporaryDir dir;
    // Every CR LF becomes LF, which the import then reads as one line per file.
    copyDumps(dir, [](const QString &, QByteArray bytes) { return bytes.replace("\r\n", "\n"); });
    bareServer();
    const auto import = SetupImport::ImportDumps(TestDatabase::host(), TestDatabase::rootPassword(), false, dir.path());
    // Nothing needed was created, so the result is Incomplete with the failed count and the first
    // error.
    EXPECT_EQ(import.result, SetupImport::ImportResult::Incomplete);
    EXPECT_EQ(import.failed, 2); // each file is one comment line: an empty statement
    const QString message = SetupImport::ImportMessage(import);
    EXPECT_TRUE(message.startsWith("The database could NOT be initialized!\r\n\r\n2 statements of the import failed; "
                                   "the first error was:\r\nMySQL error 1065"))
        << message.toStdString();
    // The message ends by listing each missing object: the three databases, the settings row and
    // both accounts.
    EXPECT_TRUE(message.endsWith("Missing on the server: database ardena_master, database ardena_user, database "
                                 "ardena_client, the row of ardena_master.settings, account ardena_user, account "
                                 "ardena_master"))
        << message.toStdString();
    // The root password must not appear in the message.
    EXPECT_FALSE(message.contains(TestDatabase::rootPassword()));
    EXPECT_EQ(storedHost(appData), "(none)");
    EXPECT_EQ(sqlServerHost, "");
    EXPECT_FALSE(dbConnection.IsOpen());
}

// A refused statement that leaves everything the desks need in place: the
// host is stored and the message says one statement failed.
TEST_F(SetupImportDbTest, OneRefusedStatementIsCountedAndTheHostStored) {
    QTemporaryDir dir;
    // A GRANT on a table that does not exist goes into the users dump before FLUSH PRIVILEGES; the
    // server refuses that statement while the rest imports.
    copyDumps(dir, [](const QString &name, QByteArray bytes) {
        if (name == "ardena_users.sql")
            bytes.replace("FLUSH PRIVILEGES;", "GRANT SELECT ON `ardena_master`.`no_such_table` TO 'ardena_user'@'%';"
                                               "\r\nFLUSH PRIVILEGES;");
        return bytes;
    });
    bareServer();
    const auto import = SetupImport::ImportDumps(TestDatabase::host(), TestDatabase::rootPassword(), false, dir.path());
    // One refused statement does not fail the import when nothing needed is missing: the result is
    // Initialized, failed is 1 and missing is empty.
    EXPECT_EQ(import.result, SetupImport::ImportResult::Initialized);
    EXPECT_EQ(import.failed, 1);
    EXPECT_TRUE(import.missing.isEmpty()) << import.missing.join(", ").toStdString();
    const QString message = SetupImport::ImportMessage(import);
    EXPECT_TRUE(message.startsWith("The database has been initialized!\r\n\r\n1 statement of the import failed; "
                                   "the first error was:\r\nMySQL error 1146"))
        << message.toStdString();
    EXPECT_EQ(storedHost(appData), TestDatabase::host());
    EXPECT_EQ(SetupImport::CheckHost(TestDatabase::host()).result, SetupImport::CheckResult::Connected);
}

// ardena_user existed before with a password of its own: the dump cannot
// create it, and the host is stored only when the desks' password
// ([ardena] SQLUserPass) logs on.
TEST_F(SetupImportDbTest, AnAccountThatKeepsAnotherPasswordStoresTheHostOnlyWhenTheDesksCanLogOn) {
    // One case has no SQLUserPass in the settings file; the other has one equal to the password
    // the existing account keeps.
    const struct {
        const char *userPass; // the settings file's SQLUserPass, none when null
        SetupImport::ImportResult expected;
    } cases[] = {
        {nullptr, SetupImport::ImportResult::UserLogonFailed},
        {"other-pw", SetupImport::ImportResult::Initialized},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.userPass ? c.userPass : "(default)");
        // Removing the file and recreating the folder gives each case a settings file with at most
        // this one key.
        QFile::remove(appData.iniPath());
        CreateIniFolder();
        if (c.userPass)
            WriteIniValue(appData.iniPath(), "ardena", "SQLUserPass", c.userPass);
        sqlServerHost.clear();
        bareServer();
        db::Connection root;
        TestDatabase::connectRoot(root);
        // ardena_user exists beforehand with "other-pw", so the dump's CREATE USER for it is
        // refused and the account keeps that password.
        root.Execute("create user 'ardena_user'@'%' identified by 'other-pw'");

        const auto import = SetupImport::ImportDumps(TestDatabase::host(), TestDatabase::rootPassword(), false,
                                                     TestDatabase::sqlDir());
        EXPECT_EQ(import.result, c.expected);
        EXPECT_EQ(import.failed, 1); // CREATE USER 'ardena_user'
        EXPECT_FALSE(dbConnection.IsOpen());
        const QString message = SetupImport::ImportMessage(import);
        // When the desks' password logs on, the host is stored and the case ends here.
        if (c.expected == SetupImport::ImportResult::Initialized) {
            EXPECT_EQ(storedHost(appData), TestDatabase::host());
            continue;
        }
        EXPECT_TRUE(message.startsWith("The database could NOT be initialized!\r\n\r\n1 statement of the import "
                                       "failed; the first error was:\r\nMySQL error 1396"))
            << message.toStdString();
        // The failed case adds the desk account's own logon error after the import's first error.
        EXPECT_TRUE(message.contains("\r\n\r\nThe account 'ardena_user' cannot log on with the password of the "
                                     "settings file:\r\nMySQL error 1045: Access denied for user 'ardena_user'"))
            << message.toStdString();
        EXPECT_FALSE(message.contains("kelb"));
        EXPECT_EQ(storedHost(appData), "(none)");
        EXPECT_EQ(sqlServerHost, "");
    }
    // Reloads the demo data because this test leaves ardena_user with another password.
    TestDatabase::reset(test::Dump::Demo); // the accounts as the other tests know them
}

// A host the settings file cannot take is never kept for the session nor
// reported as stored: text the code page lacks is named before any logon,
// and a file that cannot be written says so after it.
TEST_F(SetupImportDbTest, AHostTheSettingsFileDoesNotTakeIsNeitherKeptNorReportedStored) {
    TestDatabase::reset(test::Dump::Empty);
    // Cyrillic letters that the settings file's code page cannot hold; the check must refuse them
    // before any logon.
    const QString cyrillic = QStringLiteral("\u0441\u0435\u0440\u0432\u0435\u0440");
    const auto refused = SetupImport::CheckHost(cyrillic);
    EXPECT_EQ(refused.result, SetupImport::CheckResult::NotStored);
    const QString refusal = SetupImport::CheckMessage(refused, cyrillic);
    // The refusal names the first character it cannot store, with its code point, and names the
    // settings file path.
    EXPECT_TRUE(refusal.startsWith("The settings file cannot store these characters: \u0441 (U+0441)"))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(appData.iniPath()));
    // Nothing was written: the settings file does not even exist.
    EXPECT_FALSE(QFile::exists(appData.iniPath()));
    EXPECT_EQ(sqlServerHost, "");

    // A folder where the file should be: no write can succeed, not even as root.
    ASSERT_TRUE(QDir().mkpath(appData.iniPath()));
    const auto unwritten = SetupImport::CheckHost(TestDatabase::host());
    EXPECT_EQ(unwritten.result, SetupImport::CheckResult::NotStored);
    // This refusal comes after a successful logon, yet nothing is kept and the connection is
    // closed.
    EXPECT_EQ(SetupImport::CheckMessage(unwritten, "x"),
              "The settings file could not be written:\r\n" + appData.iniPath());
    EXPECT_EQ(sqlServerHost, "");
    EXPECT_FALSE(dbConnection.IsOpen());
}

TEST_F(SetupImportDbTest, NoServerOnTheHost) {
    // .9 of this tree's net: nothing listens there.
    const QString host = qEnvironmentVariable("ARDENA_TEST_NET") + ".9";
    const auto check = SetupImport::CheckHost(host);
    // Nothing listening on the host gives NoServer, and the message names the host.
    EXPECT_EQ(check.result, SetupImport::CheckResult::NoServer);
    EXPECT_EQ(SetupImport::CheckMessage(check, host), "There was no MySQL server found on '" + host +
                                                          "'!\r\nMake sure the server is installed and running!"
                                                          "\r\n\r\nConnection could NOT be established!");
}

TEST(SetupImportClassify, ByTheErrorNumberNotTheText) {
    struct Case {
        int number;
        unsigned server;
        SetupImport::CheckResult expected;
    };
    // ConnectFailed with 2005 gives HostNotFound, 2003 and 2002 give NoServer, 1045 gives
    // NotInitialized and 1044 gives OtherError; 1045 from a failed statement rather than a connect
    // is OtherError too.
    const Case cases[] = {
        {db::ConnectFailed, 2005, SetupImport::CheckResult::HostNotFound},
        {db::ConnectFailed, 2003, SetupImport::CheckResult::NoServer},
        {db::ConnectFailed, 2002, SetupImport::CheckResult::NoServer},
        {db::ConnectFailed, 1045, SetupImport::CheckResult::NotInitialized},
        {db::ConnectFailed, 1044, SetupImport::CheckResult::OtherError},
        {db::StatementFailed, 1045, SetupImport::CheckResult::OtherError},
    };
    for (const Case &c : cases) {
        // A text naming another number must not mislead the check.
        const db::Error e(c.number, "Access denied for user '2003x2005'", c.server);
        EXPECT_EQ(SetupImport::Classify(e), c.expected) << c.server;
    }
    // For OtherError the message ends with the check's detail text.
    const SetupImport::Check unknown{SetupImport::CheckResult::OtherError, "boom"};
    EXPECT_EQ(SetupImport::CheckMessage(unknown, "h"),
              "An unknown error occured while connecting to the MySQL server!\r\nBelow you can find more "
              "information about the error message\r\n\r\nboom");
    const SetupImport::Check notFound{SetupImport::CheckResult::HostNotFound, ""};
    // For HostNotFound the message names the host that was passed in.
    EXPECT_EQ(SetupImport::CheckMessage(notFound, "Srv"),
              "The server 'Srv' was not found on the network!\r\nMake sure it is powered on and connected to the "
              "local network!\r\n\r\nConnection could NOT be established!");
}

} // namespace
