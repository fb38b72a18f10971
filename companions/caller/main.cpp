// ar-caller: the call bridge, a tray program that starts the call desk for every call event.
#include "companions/caller/frmMain.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ardena II Caller"));
    // The window hides and shows; only the tray menu's "close" ends the program.
    app.setQuitOnLastWindowClosed(false);
    MessageBox::scriptFromEnvironment();

    frmMain window(QCoreApplication::applicationDirPath());
    bool ended = false;
    window.SetProcessEnd([&ended] {
        ended = true;
        QCoreApplication::exit(0);
    });
    if (!window.Form_Load() || ended)
        return 0;
    return app.exec();
}
