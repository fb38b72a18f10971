// The monitor's settings on a full disk: the settings file stays byte for byte, the monitor goes on.
#include "companions/monitor/MonitorSettings.h"
#include "tests/support/FullDisk.h"

#include <gtest/gtest.h>

TEST(MonitorSettingsFullDisk, SaveAndPositionLeaveTheFileByteForByte)
{
    testsupport::FullDisk disk;
    // ready() is false when the small file system could not be mounted, and the test is skipped
    // rather than failed.
    if (!disk.ready())
        GTEST_SKIP() << "mounting a file system needs root";
    const QByteArray before("[ardena]\r\nSQLServer=db.local\r\nTAPIPass=secret\r\n\r\n"
                            "[ar-monitor]\r\nPosX=105\r\nPosY=105\r\nAlternativeName(12)=Desk 12\r\nOnTop=0\r\n");
    ASSERT_TRUE(disk.put("ardena.ini", before));
    // The file is written before the disk is filled, so it exists with known bytes and no free
    // space remains.
    ASSERT_TRUE(disk.fill());

    const monitor::MonitorSettings settings(disk.path("ardena.ini"));
    // Save must report failure. SavePosition returns nothing, so only the unchanged bytes show
    // that it wrote nothing.
    EXPECT_FALSE(settings.Save(4, {"12", "13"}, {"", QString(8000, 'n')}, true, 180));
    settings.SavePosition(300, 400);
    EXPECT_EQ(disk.contents("ardena.ini"), before);
    // Reads still work from the untouched file after the failed writes.
    EXPECT_EQ(settings.SqlServer(), "db.local");
    EXPECT_EQ(settings.AlternativeName("12", ""), "Desk 12");
}
