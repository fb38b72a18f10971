// The monitor on a desktop with a window manager and a notification area: it opens where the settings file says,
// frame included; "&Close" in the tray menu leaves an unmoved window's place alone and saves a dragged one's.
#include "tests/companions/TrayProgramFixture.h"
#include "tests/companions/WindowPlaceChecks.h"
#include "tests/platform/QtTestApp.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <optional>

namespace {

class MonitorPlace : public TrayProgramFixture {
protected:
    void SetUp() override
    {
        QtTestApp(); // for the screen pictures
        TrayProgramFixture::SetUp();
        WriteIniValue(appData.iniPath(), "ar-monitor", "PosX", "1500");
        WriteIniValue(appData.iniPath(), "ar-monitor", "PosY", "1200");
        monitor.setProgram(qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/ar-monitor"));
        monitor.setProcessChannelMode(QProcess::ForwardedChannels);
        program = {[this] { return start(); }, [this] { return end(); },
                   [this](const char *key) {
                       return ReadIniValue(appData.iniPath(), "ar-monitor", key, QString()).toStdString();
                   },
                   QStringLiteral("monitor")};
    }

    // Starts the monitor; its window once the manager has framed and mapped it, empty when that never happens.
    QString start()
    {
        monitor.start();
        icon = host.Next(QStringLiteral("docked"));
        QString window;
        if (icon.isEmpty() || !monitor.waitForStarted(30000) ||
            !test::waitUntil([&] {
                window = test::windowOf(monitor.processId(), QStringLiteral("^Ardena II Monitor$"));
                return !window.isEmpty() && test::frameTopLeft(window);
            }, 60000))
            return {};
        return window;
    }
    // Ends the monitor as a user does, through "&Close" in its tray menu. On a loaded machine the menu opened
    // right after the close box hid the window now and then does not take the click (the next menu is a new
    // window); a user then opens it once more, and so does the test, up to three times.
    ::testing::AssertionResult end()
    {
        bool ended = false;
        for (int attempt = 1; attempt <= 3 && !ended; ++attempt) {
            const ::testing::AssertionResult chosen = chooseCloseInTrayMenu(icon);
            if (!chosen && attempt == 3)
                return chosen;
            ended = monitor.waitForFinished(attempt == 3 ? 60000 : 20000) || monitor.state() == QProcess::NotRunning;
        }
        if (!ended || monitor.exitStatus() != QProcess::NormalExit || monitor.exitCode() != 0)
            return ::testing::AssertionFailure() << "Close in the tray menu did not end the monitor";
        if (host.Next(QStringLiteral("undocked")).isEmpty())
            return ::testing::AssertionFailure() << "the tray icon stayed";
        return ::testing::AssertionSuccess();
    }

    std::string saved(const char *key) const { return program.saved(key); }

    QProcess monitor;
    QStringList icon;
    test::PlacedProgram program;
};

// Ten runs in a row for each way a user has the window when ending from the tray: shown, first hidden by its
// close box, or kept on top from the start.
TEST_F(MonitorPlace, StaysPutOverTenStartEndCycles)
{
    const auto hide = [](const QString &window) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window}), 0);
        ASSERT_TRUE(test::waitUntil([&] { return !test::frameTopLeft(window); }, 60000))
            << "the close box did not hide the window";
    };
    const struct {
        const char *name;
        const char *onTop;
        std::function<void(const QString &)> beforeEnd;
    } runs[] = {{"shown", "0", {}}, {"hidden first", "0", hide}, {"always on top", "1", {}}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        WriteIniValue(appData.iniPath(), "ar-monitor", "OnTop", run.onTop);
        test::checkStaysPut(program, run.beforeEnd);
        if (HasFailure())
            return;
    }
}

TEST_F(MonitorPlace, ADraggedWindowOpensWhereItWasLeft)
{
    test::checkDraggedWindowReopensThere(program);
}

// "Always on top" ticked in the settings dialog while the window shows: the window comes back on top where it
// stood, and Save and the end from the tray keep the place.
TEST_F(MonitorPlace, AlwaysOnTopTickedLeavesTheWindowWhereItIs)
{
    ASSERT_FALSE(start().isEmpty()) << "no framed monitor window";
    // "Settings...", clicked (keys would count only once the menu has taken the keyboard): the third of the
    // six rows, past "&Open..." and a separator, lies about three eighths down the menu.
    const std::optional<Box> menu = openTrayMenu(icon);
    ASSERT_TRUE(menu) << "no tray menu";
    ASSERT_TRUE(xdotool({"mousemove", QString::number(menu->x + menu->w / 2), QString::number(menu->y + menu->h * 3 / 8),
                         "click", "1"}));
    QString dialog;
    std::optional<test::Framed> shown;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = test::windowOf(monitor.processId(), QStringLiteral("^Ardena II Monitor - Settings$"));
        return !dialog.isEmpty() && (shown = test::framed(dialog));
    }, 60000)) << "no settings dialog";
    // chkOnTop at 120, 4080 twips and cmdSave at 3360, 4080 in the dialog's client area.
    const auto click = [&](int x, int y) {
        return xdotool({"mousemove", QString::number(shown->client.x() + x), QString::number(shown->client.y() + y),
                        "click", "1"});
    };
    ASSERT_TRUE(click(8 + 6, 272 + 8));
    // Qt shows a window with a new stay-on-top hint as a new X window.
    QString window;
    ASSERT_TRUE(test::waitUntil([&] {
        window = test::windowOf(monitor.processId(), QStringLiteral("^Ardena II Monitor$"));
        return test::frameTopLeft(window) &&
               test::commandOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")})
                   .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }, 60000)) << "the window was not put on top";
    EXPECT_EQ(test::frameTopLeft(window), QPoint(80, 100));
    ASSERT_TRUE(click(224 + 40, 272 + 12));
    ASSERT_TRUE(test::waitUntil([&] { return !test::frameTopLeft(dialog); }, 60000)) << "Save did not close the dialog";
    EXPECT_EQ(test::frameTopLeft(window), QPoint(80, 100));
    EXPECT_TRUE(test::frameShownAt(QPoint(80, 100), QStringLiteral("monitor-on-top")));
    ASSERT_TRUE(end());
    EXPECT_EQ(saved("OnTop"), "1");
    EXPECT_EQ(saved("PosX"), "1500");
    EXPECT_EQ(saved("PosY"), "1200");
}

} // namespace
