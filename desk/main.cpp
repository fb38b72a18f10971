// ardena: the call desk, started once per call event or by hand.
#include "desk/core/CommandLine.h"
#include "desk/core/frmArdena.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QTimer>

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

    frmArdena window;
    if (!window.Form_Load(commandLine))
        return 0;
    window.show();
    // For start-up timing: leave as soon as the window has been shown.
    if (qEnvironmentVariableIsSet("ARDENA_QUIT_WHEN_SHOWN"))
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}
