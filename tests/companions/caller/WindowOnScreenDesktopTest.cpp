// The bridge's window on a 1280 x 800 screen with a 48 pixel panel at 96, 120 and 144 DPI: opened from the tray,
// it stands centred on the work area and wholly on it, its log and its status panels in view, and it works by keys.
#include "companions/caller/frmMain.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/KeyboardUse.h"
#include "tests/support/ScaledDesktop.h"
#include "tests/support/WindowManagerHints.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

TEST(CallerWindowOnScreen, CentredWhollyOnTheWorkAreaAtEveryScale)
{
    const QString scale = test::scaleOfThisRun();
    if (scale.isEmpty())
        return test::runAtEveryScale("CallerWindowOnScreen.CentredWhollyOnTheWorkAreaAtEveryScale");
    QtTestApp();
    QTemporaryDir programFolder;
    frmMain window(programFolder.path());
    window.ShowMainWindow();
    ASSERT_TRUE(test::shownOnTheWorkArea(window)) << "never shown wholly on the work area";
    test::keepScreenshot(QStringLiteral("caller-scale-") + scale);
    test::expectWithinReach(&window);
    // Centred on the work area, up to the frame, which is only guessed until the manager has framed it.
    const QPoint off = window.frameGeometry().center() - window.screen()->availableGeometry().center();
    EXPECT_LE(std::abs(off.x()), 16) << off.x();
    EXPECT_LE(std::abs(off.y()), 16) << off.y();
    QList<QWidget *> shown{window.Text1};
    for (int panel = 1; panel <= 3; ++panel)
        shown << window.findChild<QLabel *>(QStringLiteral("stbInfosPanel%1").arg(panel));
    for (QWidget *part : shown) {
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(test::reachable(&window, part)) << part->objectName().toStdString();
    }
    test::expectKeyboardUse(&window);
}

} // namespace
