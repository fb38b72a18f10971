// ar-selector: starts the call desk for one of the first 15 MSNs, or for a manual call.
#include "common/IniFile.h"
#include "common/db/Error.h"
#include "companions/selector/frmMain.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ardena II Selector"));
    app.setQuitOnLastWindowClosed(false);
    MessageBox::scriptFromEnvironment();
    selector::MsnSelector logic(IniFilePath());
    selector::frmMain window(logic);
    try {
        if (!window.Form_Load())
            return 0;
    } catch (const db::Error &e) {
        // Nothing handles a failed logon or query: say so and end.
        MessageBox::show(nullptr, QStringLiteral("Ardena II Selector"),
                         QStringLiteral("Error #") + QString::number(e.number()) + QStringLiteral("\r\n") +
                             e.description());
        return 1;
    }
    window.show();
    return app.exec();
}
