// The mail class's stored settings on a full disk: the user hive stays as it was, the object goes on.
#include "desk/mail/clsSendMail.h"
#include "tests/support/FullDisk.h"

#include <gtest/gtest.h>

TEST(MailSettingsStoreFullDisk, SavesThatFailLeaveTheHiveAndTheObjectWorks)
{
    testsupport::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << "mounting a file system needs root";
    qputenv("ARDENA_USER_HIVE", disk.path("user.reg").toLocal8Bit());
    clsSendMail m;
    m.setPersistentSettings(true);
    m.setFrom(QStringLiteral("desk@example.org"));
    const QByteArray before = disk.contents("user.reg");
    ASSERT_TRUE(before.contains("desk@example.org")) << before.constData();
    ASSERT_TRUE(disk.fill());

    m.setFrom(QStringLiteral("other@example.org"));
    m.setUsername(QString(8000, 'u')); // more than a page: never fits
    m.setSMTPPort(2525);
    EXPECT_EQ(disk.contents("user.reg"), before);
    EXPECT_EQ(m.from(), QStringLiteral("other@example.org"));
    EXPECT_EQ(m.SMTPPort(), 2525);
    qunsetenv("ARDENA_USER_HIVE");
}
