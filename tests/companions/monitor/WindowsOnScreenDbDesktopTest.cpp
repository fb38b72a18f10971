// Every window of the monitor and the selector on a 1280 x 800 screen with a 48 pixel panel at 96, 120 and 144 DPI: it lies
// wholly on the work area, and each of its buttons and boxes can be brought into view (scrolled there where the
// window is larger than the work area); each works by keys alone.
#include "common/IniFile.h"
#include "companions/monitor/frmAbout.h"
#include "companions/monitor/frmMain.h"
#include "companions/monitor/frmSettings.h"
#include "companions/selector/frmMain.h"
#include "platform/Registry.h"
#include "platform/gui/MessageBox.h"
#include "telephony/com/CApplication.h"
#include "telephony/cti/EServerSettings.h"
#include "tests/companions/CompanionSettings.h"
#include "tests/companions/tray/RecordingTrayShell.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/KeyboardUse.h"
#include "tests/support/ScaledDesktop.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WindowManagerHints.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

HRESULT createDirect(IApplication **out)
{
    return pylonex::CApplication::create(IID_IApplication, reinterpret_cast<void **>(out));
}

std::string netHost(int last)
{
    const char *net = std::getenv("ARDENA_TEST_NET");
    return std::string(net && *net ? net : "127.0.0") + "." + std::to_string(last);
}

// The monitor's logon sees 40 lines: with 10 a column, a window of 4 x 10 frames, 626 x 700 pixels as designed.
constexpr int kLines = 40;

void serveLines(FakeCtiServer &fake)
{
    std::vector<FakeCtiServer::Line> lines;
    for (int id = 1; id <= kLines; ++id)
        lines.push_back({id, "L" + std::to_string(100 + id), "Line " + std::to_string(100 + id),
                         std::to_string(100 + id), 0});
    fake.SetLines(lines);
    fake.Script("LINEDETAILS2", [lines](const FakeCtiServer::Request &r) -> std::optional<FakeCtiServer::Fields> {
        for (const auto &l : lines)
            if (FakeCtiServer::Number(l.id) == r.Field("LINEID"))
                return FakeCtiServer::Fields{{"LINENAME", FakeCtiServer::Text(l.name)},
                                             {"DISPLAYNAME", FakeCtiServer::Text(l.displayName)},
                                             {"PICKUPNUMBER", FakeCtiServer::Text(l.pickupNumber)},
                                             {"ACCESS", FakeCtiServer::Number(l.id == 1 ? 0x8 : 0)},
                                             {"REPLY", FakeCtiServer::Number(0)}};
        return FakeCtiServer::Fields{{"REPLY", FakeCtiServer::Number(-22)}};
    });
}

class CompanionWindows : public ::testing::Test {
protected:
    // Everything a scale's own run needs; the run that starts the others needs none of it.
    void start()
    {
        QtTestApp();
        setenv("ARDENA_MACHINE_HIVE", qPrintable(hives.filePath("machine.reg")), 1);
        setenv("ARDENA_USER_HIVE", qPrintable(hives.filePath("user.reg")), 1);
        platform::Registry::writeString(platform::Hive::User, EServerSettings::kAdminKey, "Server", "x");
        platform::Registry::writeDword(platform::Hive::User, EServerSettings::kAdminKey, "ConnectionType", 2);
        test::PointCompanionsAt(appData, fake.Address());
        serveLines(fake);
        ASSERT_TRUE(fake.Start());
        tray::RecordingTrayShell::Install(&shell);
        MessageBox::script();
    }
    void TearDown() override
    {
        tray::RecordingTrayShell::Uninstall();
        MessageBox::unscript();
    }

    QTemporaryDir hives;
    test::TempAppData appData;
    FakeCtiServer fake{netHost(37), 7202};
    tray::RecordingTrayShell *shell = nullptr;
};

// The monitor keeps its stored place in the panel's strip; the selector's is at the screen's bottom right.
TEST_F(CompanionWindows, EachLiesOnTheWorkAreaWithEveryControlWithinReachAtEveryScale)
{
    const QString scale = test::scaleOfThisRun();
    if (scale.isEmpty())
        return test::runAtEveryScale("CompanionWindows.EachLiesOnTheWorkAreaWithEveryControlWithinReachAtEveryScale");
    start();
    WriteIniValue(appData.iniPath(), "ar-monitor", "PosX", "11000");
    WriteIniValue(appData.iniPath(), "ar-selector", "PosX", "11000");
    WriteIniValue(appData.iniPath(), "ar-selector", "PosY", "18000");

    monitor::frmMain monitorMain(createDirect);
    ASSERT_TRUE(monitorMain.Form_Load());
    ASSERT_EQ(monitorMain.state.lineCount, kLines);
    selector::MsnSelector logic(appData.iniPath());
    const struct {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> open; // empty: the monitor's own window
        int controls;                                   // at least
    } windows[] = {
        {"monitor", {}, 2 * kLines},
        {"monitor-settings", [&] { return std::make_unique<monitor::frmSettings>(monitorMain); }, 3},
        {"monitor-about", [&] { return std::make_unique<monitor::frmAbout>(monitorMain.state, &monitorMain); }, 0},
        {"selector",
         [&] {
             auto window = std::make_unique<selector::frmMain>(logic);
             EXPECT_TRUE(window->Form_Load());
             return window;
         },
         15},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QWidget> opened = w.open ? w.open() : nullptr;
        QWidget &window = opened ? *opened : monitorMain;
        EXPECT_TRUE(test::shownOnTheWorkArea(window)) << "never shown wholly on the work area";
        EXPECT_GE(test::expectWithinReach(&window), w.controls);
        test::keepScreenshot(QLatin1String(w.name) + QStringLiteral("-scale-") + scale);
        if (w.controls > 0)
            test::expectKeyboardUse(&window);
        window.hide();
    }
}

} // namespace
