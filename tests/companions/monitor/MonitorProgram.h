// MonitorProgram: the real ar-monitor on the test desktop, started and ended as a user does, with the settings
// dialog opened from its tray menu.
#pragma once

#include "tests/companions/TrayProgramFixture.h"
#include "tests/companions/WindowPlaceChecks.h"
#include "tests/platform/QtTestApp.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <optional>

namespace test {

class MonitorProgram : public TrayProgramFixture {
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
        if (icon.isEmpty() || !monitor.waitForStarted(test::kHangGuardMs) ||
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

    // Opens "Settings..." from the tray menu with a click (keys would count only once the menu has taken the
    // keyboard): the third of the six rows, past "&Open..." and a separator, lies about three eighths down the
    // menu. The dialog's window and where it shows, once framed.
    std::optional<std::pair<QString, test::Framed>> openSettings()
    {
        const std::optional<Box> menu = openTrayMenu(icon);
        if (!menu || !xdotool({"mousemove", QString::number(menu->x + menu->w / 2),
                               QString::number(menu->y + menu->h * 3 / 8), "click", "1"}))
            return std::nullopt;
        QString dialog;
        std::optional<test::Framed> shown;
        if (!test::waitUntil([&] {
                dialog = test::windowOf(monitor.processId(), QStringLiteral("^Ardena II Monitor - Settings$"));
                return !dialog.isEmpty() && (shown = test::framed(dialog));
            }, 60000))
            return std::nullopt;
        return std::make_pair(dialog, *shown);
    }
    // A left click at a point of a framed window's client area.
    static bool clickAt(const test::Framed &window, int x, int y, const char *button = "1")
    {
        return xdotool({"mousemove", QString::number(window.client.x() + x), QString::number(window.client.y() + y),
                        "click", button});
    }

    QProcess monitor;
    QStringList icon;
    test::PlacedProgram program;
};

} // namespace test
