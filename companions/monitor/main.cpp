// ar-monitor: shows every line of its telephony logon with its state, in a window and the tray.
#include "companions/monitor/frmMain.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ardena II Monitor"));
    // Hiding the window leaves the monitor running in the tray.
    app.setQuitOnLastWindowClosed(false);
    MessageBox::scriptFromEnvironment();
    monitor::frmMain window;
    if (!window.Form_Load())
        return 0;
    window.show();
    return app.exec();
}
