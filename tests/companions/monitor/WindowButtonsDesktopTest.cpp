// The companions' fixed windows under a real window manager: each tells it to offer closing only (no minimise or
// maximise box), openbox lets a user neither maximise nor resize them, and the monitor's settings show their
// captions whole.
#include "companions/caller/frmMain.h"
#include "companions/monitor/frmAbout.h"
#include "companions/monitor/frmMain.h"
#include "companions/monitor/frmSettings.h"
#include "companions/selector/frmMain.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/TempAppData.h"
#include "tests/support/WindowManagerHints.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using test::keepScreenshot;
using test::motifHints;
using test::shownByTheManager;

class WindowButtons : public ::testing::Test {
protected:
    void SetUp() override { QtTestApp(); }

    test::TempAppData appData;
    QTemporaryDir programFolder;
};

// Every one is fixed and has a close box only; all but the caller's window are tool windows. Whether a window
// manager still offers minimising is its own policy (openbox does, for utility windows and dialogs alike).
TEST_F(WindowButtons, AskForClosingOnlyAndCannotBeMaximisedOrResized)
{
    auto monitorMain = std::make_unique<monitor::frmMain>();
    monitorMain->CreateLines();
    selector::MsnSelector logic(appData.iniPath());
    const struct {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> open;
        const char *type;
    } windows[] = {
        // Nothing opened: the monitor's own window, sized for no lines.
        {"monitor", [&] { return std::unique_ptr<QWidget>(); }, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {"monitor-settings", [&] { return std::make_unique<monitor::frmSettings>(*monitorMain); },
         "_NET_WM_WINDOW_TYPE_UTILITY"},
        {"monitor-about", [&] { return std::make_unique<monitor::frmAbout>(monitorMain->state, monitorMain.get()); },
         "_NET_WM_WINDOW_TYPE_UTILITY"},
        {"selector", [&] { return std::make_unique<selector::frmMain>(logic); }, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {"caller", [&] { return std::make_unique<frmMain>(programFolder.path()); }, "_NET_WM_WINDOW_TYPE_DIALOG"},
        // Kept on top, the monitor's window is a new native window.
        {"monitor-on-top", [&] { monitorMain->SetOnTop(true); return std::unique_ptr<QWidget>(); },
         "_NET_WM_WINDOW_TYPE_UTILITY"},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        std::unique_ptr<QWidget> opened = w.open();
        QWidget &window = opened ? *opened : *monitorMain;
        const QString shown = shownByTheManager(window);
        ASSERT_FALSE(shown.isEmpty()) << "openbox never framed the window";
        const QString allowed = test::windowProperty(shown, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_TRUE(allowed.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << allowed.toStdString();
        for (const char *action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                   "_NET_WM_ACTION_RESIZE"})
            EXPECT_FALSE(allowed.contains(QLatin1String(action))) << allowed.toStdString();
        // Motif: close 0x20, minimise 0x08, maximise 0x10; minimise and maximise boxes 0x20 and 0x40.
        const test::MotifHints hints = motifHints(shown);
        ASSERT_TRUE(hints.present) << test::windowProperty(shown, "_MOTIF_WM_HINTS").toStdString();
        EXPECT_TRUE(hints.functions & 0x20u);
        EXPECT_EQ(hints.functions & 0x18u, 0u);
        EXPECT_EQ(hints.decorations & 0x60u, 0u);
        EXPECT_TRUE(test::windowProperty(shown, "_NET_WM_WINDOW_TYPE").contains(QLatin1String(w.type)));
        keepScreenshot(QStringLiteral("buttons-") + QLatin1String(w.name));
        window.hide();
    }
}

// "Always on top" keeps its place and gets the width its caption needs in the font of this desktop.
TEST_F(WindowButtons, SettingsCheckBoxShowsItsWholeCaption)
{
    monitor::frmMain monitorMain;
    monitor::frmSettings settings(monitorMain);
    ASSERT_FALSE(shownByTheManager(settings).isEmpty());
    const QCheckBox &onTop = *settings.chkOnTop;
    EXPECT_EQ(onTop.text(), QStringLiteral("Always on top"));
    EXPECT_EQ(onTop.pos(), QPoint(8, 272));
    EXPECT_GE(onTop.width(), onTop.sizeHint().width());
    EXPECT_TRUE(settings.rect().contains(onTop.geometry()));
    EXPECT_FALSE(onTop.geometry().intersects(settings.cmdSave->geometry()));
    // The caption painted on the screen, its text reaching into the right half of the box. The box's place on
    // the screen is taken anew each time: the window manager may still be placing the dialog.
    EXPECT_TRUE(test::waitUntil([&] {
        QCoreApplication::processEvents();
        const QRect caption(onTop.mapToGlobal(QPoint(0, 0)), onTop.size());
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, caption.x(), caption.y(), caption.width(),
                                                                          caption.height()).toImage();
        for (int x = shot.width() / 2; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (qGray(shot.pixel(x, y)) < 96)
                    return true;
        return false;
    }, 60000)) << "the caption never showed";
    keepScreenshot(QStringLiteral("monitor-settings"));
}

} // namespace
