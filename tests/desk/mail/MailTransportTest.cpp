// The mail class without its transport module beside the program: the send fails with the reason.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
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
