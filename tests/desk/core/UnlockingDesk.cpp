// A desk that only unlocks: its unlock window, with the master password typed and "unlock" pressed.
//   UnlockingDesk <host> <master password>
// Each line read on stdin is answered at once with "answer <1|0>" (1 while
// the window shows that it waits for another desk), as long as the
// window's thread processes events. At the end it prints "done <user the
// desk is logged on as>" and each message box as "box <text>".
#include "desk/core/MasterUnlock.h"
#include "desk/core/frmConfigPassword.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc != 3) return 2;
    MessageBox::script(); // nobody is there to click a box away
    sqlServerHost = QString::fromUtf8(argv[1]);
    dbConnection.Open(sqlServerHost, QStringLiteral("ardena_user"), MasterUnlock::UserAccountPassword(), QString());
    frmConfigPassword window;
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            return;
        }
        std::printf("answer %d\n", window.lblWaiting->isVisible() ? 1 : 0);
        std::fflush(stdout);
    });
    window.txtUnlockpwd->setText(QString::fromUtf8(argv[2]));
    QTimer::singleShot(0, [&] {
        window.cmdUnlock->click();
        std::printf("done %s\n", dbConnection.User().toUtf8().constData());
        for (const auto &box : MessageBox::shown())
            std::printf("box %s\n", box.text.toUtf8().constData());
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
