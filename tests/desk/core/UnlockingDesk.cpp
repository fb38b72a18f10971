// A desk that only unlocks: logs on as ardena_user, runs the master unlock and prints its result.
//   UnlockingDesk <host> <master password>
// Prints the MasterUnlock::Result number, then the failure text if any.
#include "desk/core/MasterUnlock.h"
#include "desk/core/modDeklaration.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    sqlServerHost = QString::fromUtf8(argv[1]);
    dbConnection.Open(sqlServerHost, QStringLiteral("ardena_user"), MasterUnlock::UserAccountPassword(), QString());
    MasterUnlock unlock([] { return QString(); });
    const auto result = unlock.Run(QString::fromUtf8(argv[2]));
    std::printf("%d %s\n", static_cast<int>(result), unlock.FailureText().toUtf8().constData());
    return 0;
}
