// The mail driver as a process: without its transport module beside it, and in a program that is ending.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

TEST(MailTransport, MissingModuleFailsTheSendAndSaysWhy)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir alone;   // the driver without the module that the build puts beside it
    const QString driver = alone.filePath(QStringLiteral("mailDriver"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/mailDriver"), driver));
    QProcess p;
    p.start(driver, {QStringLiteral("SMTPHost=") + qEnvironmentVariable("ARDENA_TEST_NET") + QStringLiteral(".250"),
                     QStringLiteral("from=desk@example.com"), QStringLiteral("Recipient=client@example.com"),
                     QStringLiteral("Subject=s"), QStringLiteral("Message=m"), QStringLiteral("Send")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("SendFailed: ")) && out.contains(QStringLiteral("libardena_mailnet.so")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("SendSuccesful"))) << out.toStdString();
}

// A program told to end runs no new event loop; a send it finishes then must
// wait for the server, not spin (it once took gigabytes doing so).
TEST(MailTransport, ASendInAnEndingProgramWaitsWithoutSpinning)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // A server that takes the connection and never greets.
    const QString host = qEnvironmentVariable("ARDENA_TEST_NET") + QStringLiteral(".249");
    QTcpServer silent;
    if (!silent.listen(QHostAddress(host), 25))
        GTEST_SKIP() << "cannot listen on " << host.toStdString() << ":25: " << silent.errorString().toStdString();
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mailDriver"),
        {QStringLiteral("--ending"), QStringLiteral("--peak"), QStringLiteral("SMTPHost=") + host,
            QStringLiteral("ConnectTimeout=3"), QStringLiteral("from=desk@example.com"),
            QStringLiteral("Recipient=client@example.com"), QStringLiteral("Subject=s"), QStringLiteral("Message=m"),
            QStringLiteral("Send")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("SendFailed: Timeout occurred"))) << out.toStdString();
    const auto figure = [&out](const char *pattern) {
        const QRegularExpressionMatch m = QRegularExpression(QLatin1String(pattern)).match(out);
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    };
    // The wait lasts the three seconds of the time-out; spinning fills them.
    const long long cpuMs = figure("CPU time: (\\d+) ms");
    ASSERT_GE(cpuMs, 0) << out.toStdString();
    EXPECT_LT(cpuMs, 1500) << out.toStdString();
    EXPECT_LT(figure("Peak memory: (\\d+) kB"), 200 * 1024) << out.toStdString();
}
