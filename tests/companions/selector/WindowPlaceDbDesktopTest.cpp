// The selector on a desktop with a window manager: it opens where the settings file says, frame included, and
// closing it through the close box writes back the place its frame really has.
#include "common/IniFile.h"
#include "tests/companions/WindowPlaceChecks.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TimeBounds.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class SelectorPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp(); // for the screen pictures
        test::TestDatabase::reset();
        QDir().mkpath(appData.path() + QStringLiteral("/Ardena II"));
        WriteIniValue(appData.iniPath(), "ardena", "SQLServer", test::TestDatabase::host());
        WriteIniValue(appData.iniPath(), "ar-selector", "PosX", "1500");
        WriteIniValue(appData.iniPath(), "ar-selector", "PosY", "1200");
        selector.setProgram(qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/ar-selector"));
        selector.setProcessChannelMode(QProcess::ForwardedChannels);
        program = {[this] { return start(); }, [this] { return closeBox(); },
                   [this](const char *key) {
                       return ReadIniValue(appData.iniPath(), "ar-selector", key, QString()).toStdString();
                   },
                   QStringLiteral("selector")};
    }

    QString start()
    {
        selector.start();
        if (!selector.waitForStarted(test::kHangGuardMs))
            return {};
        test::waitUntil([&] {
            window = test::windowOf(selector.processId(), QStringLiteral("^Ardena II Selector$"));
            return !window.isEmpty() && test::frameTopLeft(window);
        }, 60000);
        return window;
    }
    // Closes the window with its close box, as a user does, and waits for the program to end.
    ::testing::AssertionResult closeBox()
    {
        if (QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window}) != 0)
            return ::testing::AssertionFailure() << "wmctrl could not close " << window.toStdString();
        if (!selector.waitForFinished(60000) || selector.exitStatus() != QProcess::NormalExit ||
            selector.exitCode() != 0)
            return ::testing::AssertionFailure() << "the close box did not end the selector";
        return ::testing::AssertionSuccess();
    }

    test::TempAppData appData;
    QProcess selector;
    QString window;
    test::PlacedProgram program;
};

TEST_F(SelectorPlace, StaysPutOverTenOpenCloseCycles)
{
    test::checkStaysPut(program);
}

TEST_F(SelectorPlace, ADraggedWindowOpensWhereItWasLeft)
{
    test::checkDraggedWindowReopensThere(program);
}

TEST_F(SelectorPlace, PlacesOffTheWorkAreaMoveJustEnough)
{
    test::checkPlacesOffTheWorkAreaMoveJustEnough(program, [this](const QString &top, const QString &left) {
        WriteIniValue(appData.iniPath(), "ar-selector", "PosX", top);
        WriteIniValue(appData.iniPath(), "ar-selector", "PosY", left);
    });
}

} // namespace
