// The bridge and the monitor run as programs on a desktop with a notification area and end through their tray menu.
#include "common/IniFile.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/fakes/cti/TwoLines.h"
#include "tests/fakes/tray/TrayHost.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using HRESULT = qint32;

std::string netHost(int last)
{
    const char *net = std::getenv("ARDENA_TEST_NET");
    return std::string(net && *net ? net : "127.0.0") + "." + std::to_string(last);
}

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Where a user clicks: the middle of an icon, or a point of a window, from
// the words of the host's report (<word> <window> [type] <x> <y> <w> <h>).
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    static Box Of(const QStringList &words)
    {
        const int n = int(words.size());
        return {words[n - 4].toInt(), words[n - 3].toInt(), words[n - 2].toInt(), words[n - 1].toInt()};
    }
};

class ProgramEnd : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        // The programs load the telephony library through the registry, as an installation does.
        setenv("ARDENA_MACHINE_HIVE", qPrintable(hives.filePath("machine.reg")), 1);
        setenv("ARDENA_USER_HIVE", qPrintable(hives.filePath("user.reg")), 1);
        const QString library = qEnvironmentVariable("ARDENA_BIN_DIR") + "/libPylonex.so";
        void *lib = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(lib, "DllRegisterServer"));
        ASSERT_TRUE(reg && reg() == 0);

        test::TestDatabase::reset();
        db::Connection root;
        test::TestDatabase::connectRoot(root, QStringLiteral("ardena_master"));
        root.Execute(QStringLiteral("update `settings` set TAPIServer=?"), {QString::fromStdString(fake.Address())});
        QDir().mkpath(appData.path() + QStringLiteral("/Ardena II"));
        WriteIniValue(appData.iniPath(), "ardena", "SQLServer", test::TestDatabase::host());

        ServeTwoLines(fake);
        ASSERT_TRUE(fake.Start());
        ASSERT_TRUE(host.Ready());
    }

    QTemporaryDir hives;
    test::TempAppData appData;
    FakeCtiServer fake{netHost(47), 7202};
    test::TrayHost host;
};

TEST_P(ProgramEnd, CloseInTheTrayMenuEndsTheProgramCleanly)
{
    QProcess program;
    program.setProgram(qEnvironmentVariable("ARDENA_BIN_DIR") + "/" + GetParam());
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    program.start();
    ASSERT_TRUE(program.waitForStarted(30000));

    const QStringList icon = host.Next(QStringLiteral("docked"));
    ASSERT_FALSE(icon.isEmpty()) << "no tray icon";
    // The program is up once its lines report their calls.
    ASSERT_TRUE(fake.WaitForLines(1, 30000));
    const Box at = Box::Of(icon);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x + at.w / 2), QString::number(at.y + at.h / 2), "click",
                         "3"}));
    const QStringList menu = host.NextPopup();
    ASSERT_FALSE(menu.isEmpty()) << "no tray menu";
    // "&Close" is the menu's last item.
    const Box popup = Box::Of(menu);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(popup.x + popup.w / 2),
                         QString::number(popup.y + popup.h - 8), "click", "1"}));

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
