// WindowManagerHints: what a window of this test program asks the window manager (X properties), read with xprop,
// and the screen kept as a picture to look at.
#pragma once

#include "tests/support/FramedWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

namespace test {

inline QString windowProperty(const QString &window, const char *name)
{
    return commandOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QLatin1String(name)});
}

// Shows the window and waits until the manager has framed it and said what it allows; its X window, empty when
// that never happens. Found by its title as a user sees it (a widget may keep the id of a native window Qt
// replaced when its flags changed).
inline QString shownByTheManager(QWidget &window)
{
    window.show();
    QString shown;
    waitUntil([&] {
        QCoreApplication::processEvents();
        shown = windowOf(QCoreApplication::applicationPid(),
                         QLatin1Char('^') + QRegularExpression::escape(window.windowTitle()) + QLatin1Char('$'));
        return !shown.isEmpty() && framed(shown)
               && windowProperty(shown, "_NET_WM_ALLOWED_ACTIONS").contains(QStringLiteral("_NET_WM_ACTION_CLOSE"));
    }, 60000);
    return shown;
}

// The functions and decorations a window asks for in its Motif hints.
struct MotifHints {
    bool present = false;
    unsigned functions = 0;
    unsigned decorations = 0;
};

inline MotifHints motifHints(const QString &window)
{
    const QString text = windowProperty(window, "_MOTIF_WM_HINTS");
    const QStringList fields = text.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (fields.size() < 3)
        return {};
    const unsigned flags = fields[0].trimmed().toUInt(nullptr, 0);
    return {(flags & 0x3) == 0x3, fields[1].trimmed().toUInt(nullptr, 0), fields[2].trimmed().toUInt(nullptr, 0)};
}

// Keeps the screen as shown when ARDENA_SCREENSHOT_DIR is set, to look at.
inline void keepScreenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("ARDENA_SCREENSHOT_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace test
