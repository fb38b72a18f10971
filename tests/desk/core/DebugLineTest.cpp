// The start line of the debug file: print zones, appending, and a file that cannot be written.
#include "desk/core/DebugLine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(DebugLine, ItemsStartAtPrintZones)
{
    EXPECT_EQ(FormatDebugLine({QStringLiteral("17.05.24"), QStringLiteral("10:00:00"), QStringLiteral("desk1")}),
              QStringLiteral("17.05.24      10:00:00      desk1\r\n"));
    // An item that fills its zone pushes the next one a whole zone on.
    EXPECT_EQ(FormatDebugLine({QStringLiteral("abcdefghijklmn"), QStringLiteral("x")}),
              QStringLiteral("abcdefghijklmn              x\r\n"));
    EXPECT_EQ(FormatDebugLine({QStringLiteral("a"), QString(), QStringLiteral("/inc 4711 030")}),
              QStringLiteral("a                           /inc 4711 030\r\n"));
}

TEST(DebugLine, AppendsOneLinePerStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("debug.txt"));
    const QDateTime when(QDate(2024, 5, 17), QTime(10, 0, 0));
    ASSERT_TRUE(AppendDebugLine(path, when, QStringLiteral("desk1"), QStringLiteral("anna"), QStringLiteral("/inc 4711 030")));
    ASSERT_TRUE(AppendDebugLine(path, when, QStringLiteral("desk1"), QStringLiteral("anna"), QString()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest
    EXPECT_TRUE(lines[0].endsWith("desk1         anna          /inc 4711 030\r"));
    EXPECT_TRUE(lines[1].endsWith("anna          \r")); // an empty last item still moves to its zone
}

TEST(DebugLine, UnwritableFileIsReportedNotThrown)
{
    QTemporaryDir dir;
    EXPECT_FALSE(AppendDebugLine(dir.filePath(QStringLiteral("missing-folder/debug.txt")), QDateTime::currentDateTime(),
                                 QStringLiteral("desk1"), QStringLiteral("anna"), QString()));
    EXPECT_FALSE(AppendDebugLine(dir.path(), QDateTime::currentDateTime(), QStringLiteral("desk1"), QStringLiteral("anna"),
                                 QString()));
}
