// Balloons through a notification service of the test's own on a private session bus.
#include "companions/tray/NotificationBalloons.h"
#include "companions/tray/NotifyIconData.h"
#include "companions/tray/frmSysTray.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/TimeBounds.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// A program of the test with its stdout read line by line, ended with the test.
class Helper {
public:
    explicit Helper(const QString &program, const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
    }
    ~Helper()
    {
        Pause(false);
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    // Stops the program as a hung peer, or lets it go on.
    void Pause(bool paused) { ::kill(pid_t(m_process.processId()), paused ? SIGSTOP : SIGCONT); }
    // The next line of output, or a null text after 30 s.
    QString NextLine()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine()) {
            if (clock.elapsed() > test::kHangGuardMs || m_process.state() == QProcess::NotRunning)
                return QString();
            m_process.waitForReadyRead(1000);
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
};

bool pumpUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > test::kHangGuardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

QStringList serviceArguments(const QStringList &fates)
{
    return QStringList{qEnvironmentVariable("ARDENA_SOURCE_DIR") + "/tests/fakes/notify/notification_service.py"}
        + fates;
}

// A session bus of this program alone, started before anything of the
// program uses one (Qt keeps its first session bus for the process).
class BalloonNotifications : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus = new Helper(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        const QString address = bus->NextLine();
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }
    static Helper *bus;
};

Helper *BalloonNotifications::bus = nullptr;

TEST_F(BalloonNotifications, ShownExpiredDismissedAndClickedAreReported)
{
    Helper service(QStringLiteral("/usr/bin/python3"), serviceArguments({"expire", "dismiss", "click"}));
    ASSERT_EQ(service.NextLine(), "ready");

    QtTestApp();
    frmSysTray form;
    std::vector<std::string> events;
    QObject::connect(&form, &frmSysTray::BalloonShow, [&] { events.push_back("show"); });
    QObject::connect(&form, &frmSysTray::BalloonHide, [&] { events.push_back("hide"); });
    QObject::connect(&form, &frmSysTray::BalloonTimeOut, [&] { events.push_back("timeout"); });
    QObject::connect(&form, &frmSysTray::BalloonClicked, [&] { events.push_back("clicked"); });
    form.AddMenuItem("&Close", "close");

    for (const char *title : {"first", "second", "third"}) {
        const std::size_t before = events.size();
        form.ShowBalloonTip("message", title, 2, 30000);
        EXPECT_EQ(service.NextLine(), QStringLiteral("notify %1 %2").arg(before / 2 + 1).arg(title));
        ASSERT_TRUE(pumpUntil([&] { return events.size() >= before + 2; })) << title;
    }
    // A late close of the clicked balloon, or any event twice, would show here.
    QElapsedTimer settle;
    settle.start();
    pumpUntil([&] { return settle.elapsed() > 1000; });
    EXPECT_EQ(events, (std::vector<std::string>{"show", "timeout", "show", "hide", "show", "clicked"}));
}

// A new balloon replaces the one still showing, with LF line ends; once the
// service is gone, the balloon goes to the icon instead of being lost.
TEST_F(BalloonNotifications, ReplacesItsLastOneAndFallsBackWhenTheServiceIsGone)
{
    auto service = std::make_unique<Helper>(QStringLiteral("/usr/bin/python3"), serviceArguments({"--bodies"}));
    ASSERT_EQ(service->NextLine(), "ready");

    QtTestApp();
    int shown = 0;
    QStringList atTheIcon;
    tray::NotificationBalloons balloons([&](quint32 n) { shown += n == tray::NIN_BALLOONSHOW; },
        [&](const QString &title, const QString &message, quint32, int) { atTheIcon << title + '|' + message; });

    balloons.Show("first", "line one\r\nline two", tray::NIIF_WARNING, 30000);
    EXPECT_EQ(service->NextLine(), "notify 1 first");
    EXPECT_EQ(service->NextLine(), "body 'line one\\nline two'");
    ASSERT_TRUE(pumpUntil([&] { return shown == 1; }));

    // Two in a row: each replaces the last, so one notification stays.
    balloons.Show("second", "2", tray::NIIF_WARNING, 30000);
    balloons.Show("third", "3", tray::NIIF_WARNING, 30000);
    ASSERT_TRUE(pumpUntil([&] { return shown == 3; }));
    EXPECT_EQ(service->NextLine(), "notify 1 second");
    EXPECT_EQ(service->NextLine(), "body '2'");
    EXPECT_EQ(service->NextLine(), "notify 1 third");

    service.reset();
    balloons.Show("Lost connection", "server gone\r\nretrying", tray::NIIF_ERROR, 30000);
    ASSERT_TRUE(pumpUntil([&] { return !atTheIcon.isEmpty(); }));
    EXPECT_EQ(atTheIcon, QStringList{"Lost connection|server gone\r\nretrying"});
    EXPECT_EQ(shown, 3);
}

// A restarted service knows none of the old ids: the next balloon must not
// replace what another program shows under the same number there.
TEST_F(BalloonNotifications, AfterARestartAnotherProgramsNotificationStays)
{
    auto service = std::make_unique<Helper>(QStringLiteral("/usr/bin/python3"), serviceArguments({}));
    ASSERT_EQ(service->NextLine(), "ready");
    QtTestApp();
    int shown = 0;
    QStringList atTheIcon;
    tray::NotificationBalloons balloons([&](quint32 n) { shown += n == tray::NIN_BALLOONSHOW; },
        [&](const QString &title, const QString &, quint32, int) { atTheIcon << title; });
    balloons.Show("first", "1", tray::NIIF_INFO, 30000);
    EXPECT_EQ(service->NextLine(), "notify 1 first");
    ASSERT_TRUE(pumpUntil([&] { return shown == 1; }));

    service.reset();
    balloons.Show("gone", "2", tray::NIIF_INFO, 30000);
    ASSERT_TRUE(pumpUntil([&] { return atTheIcon.size() == 1; }));

    service = std::make_unique<Helper>(QStringLiteral("/usr/bin/python3"), serviceArguments({}));
    ASSERT_EQ(service->NextLine(), "ready");
    QProcess other;
    other.start("gdbus", {"call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                          "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify",
                          "other", "0", "", "other", "", "[]", "{}", "0"});
    ASSERT_TRUE(other.waitForFinished(test::kHangGuardMs));
    EXPECT_EQ(service->NextLine(), "notify 1 other");
    balloons.Show("back", "3", tray::NIIF_INFO, 30000);
    EXPECT_EQ(service->NextLine(), "notify 2 back");
}

// A service that never answers: each balloon waits its time, so only the
// newest waiting one is worth showing; the others would come late, one by one.
TEST_F(BalloonNotifications, HungServiceShowsTheNewestWaitingBalloonOnly)
{
    Helper service(QStringLiteral("/usr/bin/python3"), serviceArguments({}));
    ASSERT_EQ(service.NextLine(), "ready");
    QtTestApp();
    QStringList atTheIcon;
    tray::NotificationBalloons balloons([](quint32) {},
        [&](const QString &title, const QString &, quint32, int) { atTheIcon << title; });
    service.Pause(true);
    for (const char *title : {"one", "two", "three", "four"})
        balloons.Show(title, "x", tray::NIIF_ERROR, 30000);
    ASSERT_TRUE(pumpUntil([&] { return atTheIcon.size() == 2; }));
    QElapsedTimer settle;
    settle.start();
    pumpUntil([&] { return settle.elapsed() > 6000; }); // a third would have come by now
    EXPECT_EQ(atTheIcon, QStringList({"one", "four"}));
}

} // namespace
