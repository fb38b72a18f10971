// The call button of the real desk program against a scripted TAPI server: the call window goes on while a call is
// placed (it repaints, its close box answers), two presses place one call, and a server that stops answering is
// given up within the desk's limit with the box of a call that could not be placed.
#include "desk/core/TelephonyCall.h"
#include "tests/desk/core/CallWindowFixture.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/fakes/cti/TwoLines.h"
#include "tests/support/TimeBounds.h"
#include "tests/support/WindowManagerHints.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

#include <dlfcn.h>

namespace {

const QString msn = QStringLiteral("0301234501");

std::string netHost(int last)
{
    const char *net = std::getenv("ARDENA_TEST_NET");
    return std::string(net && *net ? net : "127.0.0") + "." + std::to_string(last);
}

class CallButtonOnDesktop : public CallWindowTest {
protected:
    void SetUp() override
    {
        qputenv("ARDENA_MACHINE_HIVE", QFile::encodeName(hives.filePath("machine.reg")));
        qputenv("ARDENA_USER_HIVE", QFile::encodeName(hives.filePath("user.reg")));
        CallWindowTest::SetUp();
        void *library = dlopen(PYLONEX_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto registerServer = reinterpret_cast<std::int32_t (*)()>(dlsym(library, "DllRegisterServer"));
        ASSERT_EQ(registerServer(), 0);
        ASSERT_TRUE(fake.Start());
        ServeTwoLines(fake);
        sql(QStringLiteral("update ardena_master.settings set TAPIServer=?"), {QString::fromStdString(fake.Address())});
        sql(QStringLiteral("insert into ardena_client.msn_button (MSN, ButtonNr, ButtonCaption, ButtonAction, "
                           "ButtonLink) values (?, 3, 'Call', 4, '0301234')"),
            {msn});
        // The button's place in the call window, laid out by the same code as in the desk program.
        selectClient(msn);
        QPushButton *button = window->cmdExtbutton[3];
        buttonInWindow = QRect(button->mapTo(window.get(), QPoint(0, 0)), button->size());
    }
    void TearDown() override
    {
        if (desk.state() != QProcess::NotRunning) {
            desk.kill();
            desk.waitForFinished(30000);
        }
        CallWindowTest::TearDown();
    }

    // Starts the desk for the client and waits until its call window is framed; false when it never is.
    bool startDesk(const QString &answer = QStringLiteral("no"))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("APPDATA"), appData.path());
        env.insert(QStringLiteral("ARDENA_MESSAGEBOX_LOG"), boxes());
        env.insert(QStringLiteral("ARDENA_MESSAGEBOX_ANSWER"), answer);
        desk.setProcessEnvironment(env);
        desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        desk.start(qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/ardena"), {"/forcecon", msn});
        if (!desk.waitForStarted(test::kHangGuardMs))
            return false;
        return eventually([&] {
            deskWindow = test::windowOf(desk.processId(), QStringLiteral("^Ardena II - Message Center$"));
            return !deskWindow.isEmpty() && test::framed(deskWindow);
        }, 60000);
    }
    // Found anew each time: unticking "on Top" at a press gives the window a new native window.
    QString callWindow() const
    {
        return test::windowOf(desk.processId(), QStringLiteral("^Ardena II - Message Center$"));
    }
    QRect buttonOnScreen() const
    {
        std::optional<test::Framed> shown;
        eventually([&] { return (shown = test::framed(callWindow())).has_value(); });
        return shown ? buttonInWindow.translated(shown->client.topLeft()) : QRect();
    }
    void click() const
    {
        const QPoint at = buttonOnScreen().center();
        // Then away, so that the button is not drawn hovered.
        QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                                      "click", "1", "mousemove", "1270", "790"});
    }
    QImage buttonShot() const
    {
        const QRect r = buttonOnScreen();
        return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    }
    bool ready() const
    {
        const QImage shot = buttonShot();
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (qGray(shot.pixel(x, y)) < 64)
                    return true;
        return false;
    }
    std::string names() const
    {
        std::string all;
        for (const auto &n : fake.RequestNames())
            all += n + ' ';
        return all;
    }
    QString boxes() const { return appData.path() + QStringLiteral("/boxes.txt"); }
    QStringList shownBoxes() const
    {
        QFile file(boxes());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool boxShown(const QString &start) const
    {
        for (const QString &line : shownBoxes())
            if (line.section(QLatin1Char('\t'), 1).startsWith(start))
                return true;
        return false;
    }
    int sent(const std::string &name) const
    {
        int n = 0;
        for (const auto &r : fake.Requests())
            n += r.name == name;
        return n;
    }

    QTemporaryDir hives;
    FakeCtiServer fake{netHost(37), 7202}; // .7:7202 is the library test's
    QRect buttonInWindow;
    QProcess desk;
    QString deskWindow;
};

TEST_F(CallButtonOnDesktop, TheWindowGoesOnOneCallForTwoPressesAndAnUnansweredServerIsGivenUpInTime)
{
    // A slow server that works: each line opens after a second (at the logon and again for the call).
    fake.Script("LINEOPEN", [](const FakeCtiServer::Request &) -> std::optional<FakeCtiServer::Fields> {
        QThread::msleep(1000);
        return FakeCtiServer::Fields{{"REPLY", FakeCtiServer::Number(0)}};
    });
    ASSERT_TRUE(startDesk()) << "no call window";
    // The button painted, ready: its caption dark on it (greyed while busy).
    QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "1270", "790"});
    ASSERT_TRUE(eventually([&] { return ready(); })) << "the call button was never painted";
    test::keepScreenshot(QStringLiteral("call-button-before"));
    click();
    // The window repaints: the pressed button shows that it is busy.
    EXPECT_TRUE(eventually([&] { return !ready(); })) << "the button never showed it was busy";
    test::keepScreenshot(QStringLiteral("call-button-busy"));
    QThread::msleep(500);
    click();
    ASSERT_TRUE(eventually([&] { return sent("LINEMAKECALL") >= 1; }));
    EXPECT_TRUE(eventually([&] { return ready(); })) << "the button stayed busy";
    test::keepScreenshot(QStringLiteral("call-button-after"));
    QThread::msleep(1000);
    EXPECT_EQ(sent("LINEMAKECALL"), 1);
    EXPECT_EQ(sent("LOGIN"), 1);
    EXPECT_TRUE(shownBoxes().isEmpty()) << shownBoxes().join(QLatin1Char('\n')).toStdString();

    // After the logon the server stops answering: the lines that the logon opened cannot be opened for the call.
    fake.ClearTranscript();
    auto opens = std::make_shared<std::atomic<int>>(0);
    fake.Script("LINEOPEN", [opens](const FakeCtiServer::Request &) -> std::optional<FakeCtiServer::Fields> {
        if (++*opens > 2)
            return std::nullopt;
        return FakeCtiServer::Fields{{"REPLY", FakeCtiServer::Number(0)}};
    });
    QElapsedTimer pressed;
    pressed.start();
    click();
    ASSERT_TRUE(eventually([&] { return sent("LINEOPEN") >= 3; })) << names();
    // The close box is answered while the call waits: the desk asks, and stays on the No.
    QProcess::execute(QStringLiteral("wmctrl"), {"-i", "-c", callWindow()});
    EXPECT_TRUE(eventually([&] { return boxShown(QStringLiteral("Are you sure you want to close")); }));
    EXPECT_TRUE(test::endedBeforeItsLimit(pressed.elapsed(), kCallDialogueLimitMs)) << "the close box waited for the call";
    test::keepScreenshot(QStringLiteral("call-button-waiting"));
    ASSERT_TRUE(eventually([&] { return boxShown(QStringLiteral("The call to '0301234' could not be placed!")); },
                           int(test::hangGuardMs(kCallDialogueLimitMs))))
        << shownBoxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(test::endedByItsLimit(pressed.elapsed(), kCallDialogueLimitMs));
    EXPECT_EQ(sent("LINEMAKECALL"), 0);
    EXPECT_EQ(desk.state(), QProcess::Running);
}

// The server takes the call request and never answers: the call may be under way, and the box and the log line say
// so; once the server answers again, the next press dials as usual.
TEST_F(CallButtonOnDesktop, ACallRequestNeverAnsweredMayHaveBeenPlacedAndTheNextPressDials)
{
    fake.Ignore("LINEMAKECALL");
    ASSERT_TRUE(startDesk()) << "no call window";
    QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "1270", "790"});
    ASSERT_TRUE(eventually([&] { return ready(); })) << "the call button was never painted";
    click();
    ASSERT_TRUE(eventually([&] { return sent("LINEMAKECALL") == 1; })) << names();
    ASSERT_TRUE(eventually([&] { return boxShown(QStringLiteral("The call to '0301234' may have been placed!\\r\\n")); },
                           int(test::hangGuardMs(kCallDialogueLimitMs))))
        << shownBoxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(boxShown(QStringLiteral("The call to '0301234' could not be placed!")));
    EXPECT_EQ(scalar(QStringLiteral("select concat_ws('|', LogLevel, LogEvent) from ardena_user.globallogs "
                                    "where LogEvent like 'call%'")),
              QStringLiteral("2|call may have been placed <0301234> (Button 4)"));

    fake.Unscript("LINEMAKECALL");
    ASSERT_TRUE(eventually([&] { return ready(); })) << "the button stayed busy";
    click();
    EXPECT_TRUE(eventually([&] { return sent("LINEMAKECALL") == 2; })) << names();
    EXPECT_TRUE(eventually([&] { return scalar(QStringLiteral("select count(*) from ardena_user.globallogs where "
                                                              "LogEvent like 'running external command%'"))
                                        == QLatin1String("1"); }));
    EXPECT_EQ(shownBoxes().size(), 1) << shownBoxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(desk.state(), QProcess::Running);
}

// Closed while a call waits for a server that stopped answering: the desk ends at once and cleanly, and the call
// it gave up is never made.
TEST_F(CallButtonOnDesktop, ClosingWhileACallWaitsEndsTheDeskWithoutTheCall)
{
    auto opens = std::make_shared<std::atomic<int>>(0);
    fake.Script("LINEOPEN", [opens](const FakeCtiServer::Request &) -> std::optional<FakeCtiServer::Fields> {
        if (++*opens > 2)
            return std::nullopt;
        return FakeCtiServer::Fields{{"REPLY", FakeCtiServer::Number(0)}};
    });
    ASSERT_TRUE(startDesk(QStringLiteral("yes"))) << "no call window";
    QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "1270", "790"});
    ASSERT_TRUE(eventually([&] { return ready(); })) << "the call button was never painted";
    click();
    ASSERT_TRUE(eventually([&] { return sent("LINEOPEN") >= 3; })) << names();
    QElapsedTimer closed;
    closed.start();
    QProcess::execute(QStringLiteral("wmctrl"), {"-i", "-c", callWindow()});
    ASSERT_TRUE(desk.waitForFinished(test::kHangGuardMs)) << "the desk did not end";
    EXPECT_TRUE(test::endedBeforeItsLimit(closed.elapsed(), kCallDialogueLimitMs)) << "the end waited for the call";
    EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desk.exitCode(), 0);
    EXPECT_EQ(sent("LINEMAKECALL"), 0);
    EXPECT_FALSE(boxShown(QStringLiteral("The call to"))) << shownBoxes().join(QLatin1Char('\n')).toStdString();
}

} // namespace
