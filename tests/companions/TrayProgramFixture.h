// TrayProgramFixture: what the bridge and the monitor need to run as programs on the test desktop: the telephony
// library registered as an installation does, the database pointing at the fake CTI server, a settings file and
// a notification area (tray_host.py); and the user's way to end them, "&Close" in the tray menu.
#pragma once

#include "common/IniFile.h"
#include "tests/companions/CompanionSettings.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/fakes/cti/TwoLines.h"
#include "tests/fakes/tray/TrayHost.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

class TrayProgramFixture : public ::testing::Test {
protected:
    static std::string netHost(int last)
    {
        const char *net = std::getenv("ARDENA_TEST_NET");
        return std::string(net && *net ? net : "127.0.0") + "." + std::to_string(last);
    }

    void SetUp() override
    {
        // The programs load the telephony library through the registry, as an installation does.
        setenv("ARDENA_MACHINE_HIVE", qPrintable(hives.filePath("machine.reg")), 1);
        setenv("ARDENA_USER_HIVE", qPrintable(hives.filePath("user.reg")), 1);
        const QString library = qEnvironmentVariable("ARDENA_BIN_DIR") + "/libPylonex.so";
        void *lib = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        using HRESULT = qint32;
        auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(lib, "DllRegisterServer"));
        ASSERT_TRUE(reg && reg() == 0);

        test::PointCompanionsAt(appData, fake.Address());

        ServeTwoLines(fake);
        ASSERT_TRUE(fake.Start());
        ASSERT_TRUE(host.Ready());
    }

    static bool xdotool(const QStringList &arguments)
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

    // Opens the menu of the tray icon the host reported docked with a right
    // click, as a user does; the menu's place, or nothing when none opened.
    std::optional<Box> openTrayMenu(const QStringList &icon)
    {
        if (icon.isEmpty())
            return std::nullopt;
        const Box at = Box::Of(icon);
        if (!xdotool({"mousemove", QString::number(at.x + at.w / 2), QString::number(at.y + at.h / 2), "click", "3"}))
            return std::nullopt;
        const QStringList menu = host.NextPopup();
        return menu.isEmpty() ? std::nullopt : std::optional<Box>(Box::Of(menu));
    }

    // Chooses "&Close", the menu's last item, with a left click.
    ::testing::AssertionResult chooseCloseInTrayMenu(const QStringList &icon)
    {
        const std::optional<Box> popup = openTrayMenu(icon);
        if (!popup)
            return ::testing::AssertionFailure() << "no tray menu";
        if (!xdotool({"mousemove", QString::number(popup->x + popup->w / 2), QString::number(popup->y + popup->h - 8),
                      "click", "1"}))
            return ::testing::AssertionFailure() << "xdotool could not click the menu";
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir hives;
    test::TempAppData appData;
    FakeCtiServer fake{netHost(47), 7202};
    test::TrayHost host;
};
