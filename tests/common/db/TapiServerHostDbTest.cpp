// The companions' one read of the settings table: TAPIServer as ardena_user, and the logon failing.
#include "common/IniFile.h"
#include "common/db/Error.h"
#include "common/db/TapiServerHost.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <gtest/gtest.h>

using test::TestDatabase;

TEST(TapiServerHostDb, ReadsTapiServerOfTheSettingsRowWithTheSettingsPassword)
{
    test::TempAppData appData;
    TestDatabase::reset();
    db::Connection root;
    TestDatabase::connectRoot(root, "ardena_master");
    // The quote in the host name checks that the value reaches the server through the bound
    // parameter and comes back unchanged.
    root.Execute("update `settings` set TAPIServer=?", {QStringLiteral("pbx.o'hara.test")});
    EXPECT_EQ(db::ReadTapiServerHost(TestDatabase::host(), appData.iniPath()), "pbx.o'hara.test");

    QDir().mkpath(appData.path() + "/Ardena II");
    // A wrong password in the settings file makes the logon itself fail, so the error is a failed
    // connect carrying the server's access-denied number, 1045.
    WriteIniValue(appData.iniPath(), "ardena", "SQLUserPass", QStringLiteral("not-the-password"));
    try {
        db::ReadTapiServerHost(TestDatabase::host(), appData.iniPath());
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), db::ConnectFailed);
        EXPECT_EQ(e.serverErrno(), 1045u);
    }
}
