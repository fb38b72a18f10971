// The bridge's one read of the settings table: TAPIServer as ardena_user, and the logon failing.
#include "common/db/Error.h"
#include "companions/caller/CallerSettings.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using test::TestDatabase;

// The value is set as root in ardena_master and read back with the user password. The apostrophe
// in it checks that the text comes back unchanged.
TEST(CallerSettingsDb, ReadsTapiServerOfTheSettingsRow)
{
    TestDatabase::reset();
    db::Connection root;
    TestDatabase::connectRoot(root, "ardena_master");
    root.Execute("update `settings` set TAPIServer=?", {QStringLiteral("pbx.o'hara.test")});
    EXPECT_EQ(ReadTapiServerHost(TestDatabase::host(), TestDatabase::userPassword()), "pbx.o'hara.test");
}

// A wrong password makes ReadTapiServerHost throw a db::Error with ConnectFailed and server errno
// 1045. FAIL is reached only if nothing is thrown.
TEST(CallerSettingsDb, AWrongPasswordThrowsTheConnectError)
{
    try {
        ReadTapiServerHost(TestDatabase::host(), "not-the-password");
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), db::ConnectFailed);
        EXPECT_EQ(e.serverErrno(), 1045u);
    }
}
