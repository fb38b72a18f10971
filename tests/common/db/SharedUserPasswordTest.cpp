// The shared account's password: the settings file's key, else the standard password.
#include "common/IniFile.h"
#include "common/db/SharedUserPassword.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SharedUserPassword, KeyOverridesStandardAndEmptyKeyStaysEmpty)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ardena.ini"));
    // The directory is new, so no settings file exists yet and the call falls back to the standard
    // password.
    EXPECT_EQ(db::SharedUserPassword(ini), QStringLiteral("kelb"));
    WriteIniValue(ini, QStringLiteral("ardena"), QStringLiteral("SQLUserPass"), QStringLiteral("s3cret"));
    EXPECT_EQ(db::SharedUserPassword(ini), QStringLiteral("s3cret"));
    // A key that is present but empty is taken as it stands: the result is empty and does not fall
    // back to the standard password.
    WriteIniValue(ini, QStringLiteral("ardena"), QStringLiteral("SQLUserPass"), QString(""));
    EXPECT_EQ(db::SharedUserPassword(ini), QString());
}
