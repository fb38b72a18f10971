// Tests of the bridge's keys of the settings file: defaults and present values.
#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "companions/caller/CallerSettings.h"
#include "tests/support/TempAppData.h"

#include <gtest/gtest.h>

// TempAppData starts with no settings file, so every key is missing. The SQL server is empty, the
// user is the computer name, and the password is its fixed default.
TEST(CallerSettings, MissingKeysTakeTheirDefaults)
{
    test::TempAppData appData;
    const CallerSettings s = ReadCallerSettings(IniFilePath());
    EXPECT_EQ(s.sqlServer, "");
    EXPECT_EQ(s.tapiUser, GetComputerNameString());
    EXPECT_EQ(s.tapiPass, "quompa");
}

TEST(CallerSettings, PresentKeysWinAlsoWhenEmpty)
{
    test::TempAppData appData;
    const QString ini = IniFilePath();
    // The folder is created before any value is written to the file in it.
    CreateIniFolder();
    WriteIniValue(ini, "ardena", "SQLServer", QStringLiteral("db.example"));
    WriteIniValue(ini, "ardena", "TAPIUser", QStringLiteral("desk7"));
    // The key is written with an empty value. It counts as present, so reading it must give "" and
    // not the default password.
    WriteIniValue(ini, "ardena", "TAPIPass", QString(""));
    const CallerSettings s = ReadCallerSettings(ini);
    EXPECT_EQ(s.sqlServer, "db.example");
    EXPECT_EQ(s.tapiUser, "desk7");
    EXPECT_EQ(s.tapiPass, "") << "a present, empty password is not the default";
}
