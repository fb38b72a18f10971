// The desk program starts without the network and print libraries: its modules load them when used.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

TEST(DeskLink, StartsWithoutNetworkOrPrintLibraries)
{
    const QString desk = qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/ardena");
    QProcess ldd;   // every library the loader maps at start, also through other libraries
    ldd.start(QStringLiteral("ldd"), {desk});
    ASSERT_TRUE(ldd.waitForFinished(60000));
    ASSERT_EQ(ldd.exitCode(), 0) << ldd.readAllStandardError().toStdString();
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    ASSERT_TRUE(libraries.contains(QStringLiteral("libQt6Widgets"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6Network"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6PrintSupport"))) << libraries.toStdString();
}
