// The bridge and the monitor run as programs on a desktop with a notification area and end through their tray menu.
#include "tests/companions/TrayProgramFixture.h"
#include "tests/support/TimeBounds.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

class ProgramEnd : public TrayProgramFixture, public ::testing::WithParamInterface<const char *> {};

TEST_P(ProgramEnd, CloseInTheTrayMenuEndsTheProgramCleanly)
{
    QProcess program;
    program.setProgram(qEnvironmentVariable("ARDENA_BIN_DIR") + "/" + GetParam());
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    program.start();
    ASSERT_TRUE(program.waitForStarted(test::kHangGuardMs));

    const QStringList icon = host.Next(QStringLiteral("docked"));
    ASSERT_FALSE(icon.isEmpty()) << "no tray icon";
    // The program is up once its lines report their calls.
    ASSERT_TRUE(fake.WaitForLines(1, 30000));
    ASSERT_TRUE(chooseCloseInTrayMenu(icon));

    ASSERT_TRUE(program.waitForFinished(60000)) << "still running after Close";
    const QByteArray errors = program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.constData();
    EXPECT_EQ(program.exitCode(), 0) << errors.constData();
    EXPECT_FALSE(errors.contains("AddressSanitizer")) << errors.constData();
    EXPECT_FALSE(errors.contains("runtime error")) << errors.constData();
    EXPECT_FALSE(host.Next(QStringLiteral("undocked")).isEmpty()) << "the icon stayed";
}

INSTANTIATE_TEST_SUITE_P(Tray, ProgramEnd, ::testing::Values("ar-monitor", "ar-caller"),
                         [](const auto &info) { return std::string(info.param).substr(3); });

} // namespace
