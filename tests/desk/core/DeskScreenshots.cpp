// Takes the screenshots of the call window and the ringing window shown in the README (run under Xvfb).
//   APPDATA=<dir with "Ardena II/ardena.ini" naming a demo database>
//   desk_screenshots docs   (on a display with a window manager, so that the frame shows)
#include "desk/core/CommandLine.h"
#include "desk/core/frmArdena.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {
bool shoot(const QString &commandLine, const QString &file)
{
    // The ringing window is the compact layout the desk builds for "/inc".
    const bool ringing = DecideStart(commandLine).path == StartPath::Incoming;
    frmArdena window(nullptr, ringing ? frmArdena::Layout::Ringing : frmArdena::Layout::Full);
    if (!window.Form_Load(commandLine))
        return false;
    window.show();
    bool saved = false;
    QTimer::singleShot(1500, [&] {
        // The whole screen holds the frame the window system draws, if any.
        const QRect frame = window.frameGeometry();
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                                         frame.height());
        saved = shot.save(file);
        QApplication::quit();
    });
    QApplication::exec();
    return saved;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ardena"));
    MessageBox::script();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const bool call = shoot(QStringLiteral("/forcecon 0301234501 0307654321"), out.filePath(QStringLiteral("call-window.png")));
    const bool ringing = shoot(QStringLiteral("/inc 0401234504 0307654321"), out.filePath(QStringLiteral("ringing-window.png")));
    return call && ringing ? 0 : 1;
}
