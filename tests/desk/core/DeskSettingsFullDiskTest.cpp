// The desk's window position on a full disk: the settings file stays byte for byte, the desk goes on.
#include "desk/core/DeskSettings.h"
#include "tests/support/FullDisk.h"

#include "common/IniFile.h"

#include <gtest/gtest.h>

TEST(DeskSettingsFullDisk, PositionLeavesTheFileByteForByte)
{
    testsupport::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << "mounting a file system needs root";
    const QByteArray before("[ardena]\r\nSQLServer=db.local\r\nSQLUserPass=secret\r\nPosX=1980\r\nPosY=0\r\n");
    ASSERT_TRUE(disk.put("ardena.ini", before));
    ASSERT_TRUE(disk.fill());

    SaveWindowPosition(disk.path("ardena.ini"), 2400, 1200);
    EXPECT_EQ(disk.contents("ardena.ini"), before);
    EXPECT_EQ(ReadEdgeTwips(disk.path("ardena.ini"), "PosX", 1980), 1980.0);
    EXPECT_EQ(UserPassword(disk.path("ardena.ini")), "secret");
}
