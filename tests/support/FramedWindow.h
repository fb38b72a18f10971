// FramedWindow: where a window manager really shows another program's top-level window, read and changed with
// the X tools (xdotool, xwininfo, xprop) on the display in DISPLAY, as a user sees and drags it.
#pragma once

#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QString>
#include <QStringList>

#include <optional>

namespace test {

// Standard output of a program that ended well within 30 s; empty otherwise.
inline QString commandOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(test::kHangGuardMs) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The first shown window of process pid whose title matches titlePattern; empty while there is none. (Qt
// gives its hidden client-leader window the application's name, which may be a window's title too.)
inline QString windowOf(qint64 pid, const QString &titlePattern)
{
    // --all: the pid and the title, not either (xdotool's default).
    return commandOutput(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), titlePattern})
        .section(QLatin1Char('\n'), 0, 0);
}

// A managed client window as shown: its client area on the root window and
// the frame the manager put around it (left, right, top, bottom).
struct Framed {
    QRect client;
    int left = 0, right = 0, top = 0, bottom = 0;
    QPoint frameTopLeft() const { return client.topLeft() - QPoint(left, top); }
};

// Empty until the manager has framed and mapped the window.
inline std::optional<Framed> framed(const QString &window)
{
    const QString info = commandOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const QString extents =
        commandOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    const auto number = [&info](const char *label) {
        return QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label))).match(info);
    };
    const auto x = number("Absolute upper-left X"), y = number("Absolute upper-left Y");
    const auto w = number("Width"), h = number("Height");
    const auto frame = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    if (!info.contains(QStringLiteral("IsViewable")) || !x.hasMatch() || !y.hasMatch() || !w.hasMatch() ||
        !h.hasMatch() || !frame.hasMatch())
        return std::nullopt;
    return Framed{QRect(x.captured(1).toInt(), y.captured(1).toInt(), w.captured(1).toInt(), h.captured(1).toInt()),
                  frame.captured(1).toInt(), frame.captured(2).toInt(), frame.captured(3).toInt(),
                  frame.captured(4).toInt()};
}

// The frame's top-left corner of a managed client window; empty until it is framed and mapped.
inline std::optional<QPoint> frameTopLeft(const QString &window)
{
    const std::optional<Framed> shown = framed(window);
    return shown ? std::optional<QPoint>(shown->frameTopLeft()) : std::nullopt;
}

// Drags the window by its title bar, as a user moves it, by offset; true
// once the manager shows its frame there.
inline bool dragByTitleBar(const QString &window, QPoint offset, int ms = 60000)
{
    const std::optional<Framed> shown = framed(window);
    if (!shown)
        return false;
    // The middle of the title bar, clear of the buttons at either end.
    const QPoint grip(shown->client.center().x(), shown->client.top() - shown->top / 2);
    const QPoint target = shown->frameTopLeft() + offset;
    const auto xdotool = [](const QStringList &arguments) {
        return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
    };
    const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    if (!xdotool(QStringList{QStringLiteral("mousemove")} + at(grip) + QStringList{QStringLiteral("mousedown"),
                                                                                     QStringLiteral("1")}))
        return false;
    // In steps, as a hand moves: past the manager's drag threshold first.
    for (int step = 1; step <= 4; ++step)
        xdotool(QStringList{QStringLiteral("mousemove")} + at(grip + offset * step / 4));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    return waitUntil([&] { return frameTopLeft(window) == target; }, ms);
}

// Whether the screen shows a frame with its top-left corner at corner: drawn
// there, the white root window just left of and above it. Takes the test's
// own QGuiApplication on the same display; waits up to ms for the painting.
// With ARDENA_SCREENSHOT_DIR set, the last picture is kept there as name.png.
inline bool frameShownAt(QPoint corner, const QString &name, int ms = 60000)
{
    QImage shot;
    const auto white = [&shot](QPoint p) { return shot.valid(p) && (shot.pixel(p) & 0xFFFFFF) == 0xFFFFFF; };
    const bool shown = waitUntil([&] {
        QCoreApplication::processEvents();
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        return shot.valid(corner) && !white(corner) && white(corner - QPoint(1, 0)) && white(corner - QPoint(0, 1));
    }, ms);
    const QString folder = qEnvironmentVariable("ARDENA_SCREENSHOT_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return shown;
}

} // namespace test
