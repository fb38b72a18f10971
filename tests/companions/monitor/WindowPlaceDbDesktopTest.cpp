// The monitor on a desktop with a window manager and a notification area: it opens where the settings file says,
// frame included; "&Close" in the tray menu leaves an unmoved window's place alone and saves a dragged one's.
#include "tests/companions/monitor/MonitorProgram.h"

namespace {

class MonitorPlace : public test::MonitorProgram {};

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
    const auto settings = openSettings();
    ASSERT_TRUE(settings) << "no settings dialog";
    const QString dialog = settings->first;
    // chkOnTop at 120, 4080 twips and cmdSave at 3360, 4080 in the dialog's client area.
    const auto click = [&](int x, int y) { return clickAt(settings->second, x, y); };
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

TEST_F(MonitorPlace, PlacesOffTheWorkAreaMoveJustEnough)
{
    test::checkPlacesOffTheWorkAreaMoveJustEnough(program, [this](const QString &top, const QString &left) {
        WriteIniValue(appData.iniPath(), "ar-monitor", "PosX", top);
        WriteIniValue(appData.iniPath(), "ar-monitor", "PosY", left);
    });
}

} // namespace
