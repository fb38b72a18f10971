// ardena: the call desk, started once per call event or by hand.
#include "desk/core/CommandLine.h"
#include "desk/core/frmArdena.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/QuitAfterFirstPaint.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The switches are read before Qt takes its own options out of argv.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString commandLine = JoinArguments(arguments);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ardena"));
    MessageBox::scriptFromEnvironment();

    // A ringing call shows only the top of the call window, and the end of a
    // call shows none: build no more of the window than each will show.
    const StartPath path = DecideStart(commandLine).path;
    const frmArdena::Layout layout = path == StartPath::Incoming    ? frmArdena::Layout::Ringing
                                     : path == StartPath::CallEnded ? frmArdena::Layout::Hidden
                                                                    : frmArdena::Layout::Full;
    frmArdena window(nullptr, layout);
    if (!window.Form_Load(commandLine))
        return 0;
    // For start-up timing: leave once the window has been painted on the screen.
    if (qEnvironmentVariableIsSet("ARDENA_QUIT_WHEN_SHOWN"))
        QuitAfterFirstPaint(window);
    window.show();
    return QApplication::exec();
}
