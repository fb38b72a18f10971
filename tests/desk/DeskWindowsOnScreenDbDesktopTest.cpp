// Every window of the call desk on a 1280x800 screen with a 48 pixel panel at 96, 120 and 144 DPI: each lies
// wholly on the work area, every button and box of it can be brought into view, and it works by keys alone.
#include "desk/config/frmBodyEditor.h"
#include "desk/config/frmChangeImpInfo.h"
#include "desk/config/frmCustomerConfig.h"
#include "desk/config/frmHeaderFooter.h"
#include "desk/config/frmLanguages.h"
#include "desk/config/frmMsnBlacklist.h"
#include "desk/config/frmMsnConfig.h"
#include "desk/config/frmOtherSettings.h"
#include "desk/config/frmSelEditor.h"
#include "desk/config/frmSmtpSettings.h"
#include "desk/core/frmAbout.h"
#include "desk/core/frmArdena.h"
#include "desk/core/frmChangePassword.h"
#include "desk/core/frmConfigPassword.h"
#include "desk/core/frmInit.h"
#include "desk/core/frmPreview.h"
#include "desk/core/frmSubtitle.h"
#include "desk/mail/frmMailSendDialog.h"
#include "desk/reports/frmGlobalLogs.h"
#include "desk/reports/frmJournal.h"
#include "desk/reports/frmSummary.h"
#include "tests/desk/core/CallWindowFixture.h"
#include "tests/support/FramedWindow.h"
#include "tests/support/KeyboardUse.h"
#include "tests/support/ScaledDesktop.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowManagerHints.h"

#include <QDialog>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

namespace {

class DeskWindowsOnScreen : public CallWindowTest {
protected:
    void SetUp() override
    {
        CallWindowTest::SetUp();
        // Unlocked, as the configuration windows are opened.
        test::TestDatabase::connectMaster(dbConnection, QStringLiteral("ardena_master"));
    }
};

using Opened = std::shared_ptr<QWidget>;

template <class Window, class... Args> Opened make(Args &&...args)
{
    return std::make_shared<Window>(std::forward<Args>(args)...);
}

// A call window of its own, placed from the stored edges (twips) as the start-up does.
Opened callWindowAt(double top, double left, frmArdena::Layout layout = frmArdena::Layout::Full)
{
    auto desk = std::make_shared<frmArdena>(nullptr, layout);
    if (layout == frmArdena::Layout::Ringing) {
        desk->MakeRingingWindow(false);
        desk->tmrCheckTemp->stop();
        desk->tmrTimeOut->stop();
    }
    desk->SetPositionTwips(top, left);
    return desk;
}

struct WindowCase {
    const char *name;
    std::function<Opened(frmArdena &desk)> open; // the desk's own call window when it gives none
    bool controls = true;                        // false: it only shows (a progress, the About text)
    bool keys = true; // false: opened beside the call window, which keeps the keys (the message view)
    const char *returnPresses = nullptr; // the default button the window names: Return out of a button presses it
};

// The call window's stored place by default is Top 1980, Left 0 twips; the others are places a settings file may
// hold. The dialogs open over the call window, as its menus open them.
const WindowCase windows[] = {
    {"call-window", [](frmArdena &) { return Opened(); }},
    {"call-window-left-int-max", [](frmArdena &) { return callWindowAt(1500, 2147483647); }},
    {"call-window-top-int-max", [](frmArdena &) { return callWindowAt(2147483647, 1200); }},
    {"call-window-top-minus-999999", [](frmArdena &) { return callWindowAt(-999999, 1200); }},
    {"call-window-left-minus-999999", [](frmArdena &) { return callWindowAt(1500, -999999); }},
    {"ringing-window", [](frmArdena &) { return callWindowAt(1980, 0, frmArdena::Layout::Ringing); }},
    {"ringing-window-bottom-right",
     [](frmArdena &) { return callWindowAt(2147483647, 2147483647, frmArdena::Layout::Ringing); }},
    {"about", [](frmArdena &desk) { return make<frmAbout>(&desk); }, false},
    {"about-more",
     [](frmArdena &desk) {
         auto about = std::make_shared<frmAbout>(&desk);
         about->lblMore_Click();
         return Opened(about);
     },
     false},
    {"unlock", [](frmArdena &desk) { return make<frmConfigPassword>(&desk); }},
    {"unlock-root-password", [](frmArdena &desk) { return make<frmConfigPasswordRoot>(new frmConfigPassword(&desk)); },
     true, true, "cmdOK"},
    {"change-password", [](frmArdena &desk) { return make<frmChangePassword>(&desk); }, true, true, "cmdChangepwd"},
    // Shown before there is a call window, as at the first start: not under the call window, which stays on top.
    {"setup",
     [](frmArdena &desk) {
         desk.hide();
         return make<frmInit>();
     },
     true, true, "cmdCont1"},
    {"journal", [](frmArdena &desk) { return make<frmJournal>(&desk); }},
    {"global-logs", [](frmArdena &desk) { return make<frmGlobalLogs>(&desk); }},
    {"summary", [](frmArdena &desk) { return make<frmSummary>(&desk); }},
    {"msn-configuration", [](frmArdena &desk) { return make<frmMsnConfig>(&desk); }},
    {"customers", [](frmArdena &desk) { return make<frmCustomerConfig>(&desk); }},
    {"blacklist", [](frmArdena &desk) { return make<frmMsnBlacklist>(&desk); }},
    {"header-footer", [](frmArdena &desk) { return make<frmHeaderFooter>(&desk); }},
    {"body-editor", [](frmArdena &desk) { return make<frmBodyEditor>(&desk); }},
    {"selection-editor", [](frmArdena &desk) { return make<frmSelEditor>(&desk); }},
    {"languages", [](frmArdena &desk) { return make<frmLanguages>(&desk); }},
    {"smtp-settings", [](frmArdena &desk) { return make<frmSmtpSettings>(&desk); }},
    {"other-settings", [](frmArdena &desk) { return make<frmOtherSettings>(&desk); }},
    {"important-information", [](frmArdena &desk) { return make<frmChangeImpInfo>(QStringLiteral("0301234501"), &desk); }},
    {"message-view",
     [](frmArdena &desk) {
         frmPreview *view = frmPreview::Load(); // the one message view of the program
         view->CentreOn(&desk);
         return Opened(view, [](QWidget *) {});
     },
     true, false},
    {"send-progress", [](frmArdena &desk) { return make<frmMailSendDialog>(&desk); }, false},
    {"subtitle",
     [](frmArdena &) {
         ShowSubtitle(QStringLiteral("Call answered by administrator.deskuser on RECEPTIONDESK01"), 30, 28);
         return Opened(&Subtitle(), [](QWidget *) {}); // the one overlay of the program
     },
     false},
};

// Each scale runs in a test program of its own, started with QT_SCALE_FACTOR.
TEST_F(DeskWindowsOnScreen, EveryWindowOnTheWorkAreaWithEveryControlWithinReachAndByKeys)
{
    const QString scale = test::scaleOfThisRun();
    if (scale.isEmpty())
        return test::runAtEveryScale("DeskWindowsOnScreen.EveryWindowOnTheWorkAreaWithEveryControlWithinReachAndByKeys");
    ASSERT_NEAR(QGuiApplication::primaryScreen()->availableGeometry().height() * scale.toDouble(), 752.0, 1.5)
        << "a 1280x800 screen with a 48 pixel panel";
    window->show();
    for (const WindowCase &row : windows) {
        SCOPED_TRACE(row.name);
        const Opened opened = row.open(*window);
        QWidget *shown = opened ? opened.get() : window.get();
        // Modal, as the call window opens its dialogs; the message view stays beside it.
        if (qobject_cast<QDialog *>(shown) && !shown->inherits("frmPreview"))
            shown->setWindowModality(Qt::ApplicationModal);
        shown->show();
        // The frame as the window manager shows it, in the screen's pixels: on the work area above the panel
        // once the window went where its real frame fits.
        const QRect workArea(0, 0, 1280, 752);
        QRect frame;
        EXPECT_TRUE(test::waitWithEvents([&] {
            const std::optional<test::Framed> onScreen =
                shown->windowHandle() && shown->windowHandle()->isExposed()
                    ? test::framed(QString::number(shown->winId()))
                    : std::nullopt;
            if (!onScreen)
                return false;
            frame = onScreen->client.adjusted(-onScreen->left, -onScreen->top, onScreen->right, onScreen->bottom);
            return workArea.contains(frame);
        })) << "never shown wholly on the work area: frame " << frame.x() << "," << frame.y() << " " << frame.width()
            << "x" << frame.height();
        test::keepScreenshot(QStringLiteral("%1-scale-%2").arg(QLatin1String(row.name), scale));
        const int controls = test::expectWithinReach(shown);
        if (row.controls) {
            EXPECT_GT(controls, 0);
        }
        if (row.controls && row.keys)
            test::expectKeyboardUse(shown, row.returnPresses);
        if (shown != window.get())
            shown->hide();
        window->show();
    }
}

} // namespace
