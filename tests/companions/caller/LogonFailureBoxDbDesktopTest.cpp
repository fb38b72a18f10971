// The bridge as a program with a wrong telephony password: every run shows its box and ends only once it is answered.
#include "tests/companions/TrayProgramFixture.h"
#include "tests/support/TimeBounds.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class LogonFailure : public TrayProgramFixture {
protected:
    // The id of the visible window titled "Ardena II Caller" (only the box: the main window stays hidden), or
    // none once the program has ended without it.
    static QString WaitForBox(QProcess &program, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Ardena II Caller$"});
            search.waitForFinished(10000);
            const QString id = QString::fromLatin1(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
            if (!id.isEmpty())
                return id;
            if (program.waitForFinished(100))
                return {};
        }
        return {};
    }
};

// Runs in a row, as the box was once missed in the first of them; the first
// refusal also closes the connection, as a server may.
TEST_F(LogonFailure, EveryRunShowsTheBoxUntilItIsAnswered)
{
    WriteIniValue(appData.iniPath(), "ardena", "TAPIPass", QStringLiteral("not-the-password"));
    fake.Reply("LOGIN", {{"REPLY", FakeCtiServer::Number(-20)}});
    fake.DropAfter("LOGIN");
    for (int run = 1; run <= 12; ++run) {
        SCOPED_TRACE(run);
        QProcess program;
        program.setProgram(qEnvironmentVariable("ARDENA_BIN_DIR") + "/ar-caller");
        program.start();
        ASSERT_TRUE(program.waitForStarted(test::kHangGuardMs));
        const QString box = WaitForBox(program, 60000);
        ASSERT_FALSE(box.isEmpty()) << "ended without its box, exit code " << program.exitCode() << ": "
                                    << program.readAllStandardError().constData();
        ASSERT_TRUE(xdotool({"windowactivate", "--sync", box, "key", "--clearmodifiers", "Return"}));
        ASSERT_TRUE(program.waitForFinished(60000)) << "still running after OK";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

} // namespace
