// PrivateMariaDb: a MariaDB of one test program's own, which the test stops and starts at will.
#include "tests/support/PrivateMariaDb.h"

#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <stdexcept>

namespace test {

PrivateMariaDb::PrivateMariaDb(int lastOctet)
    : host_(qEnvironmentVariable("ARDENA_TEST_NET", QStringLiteral("127.0.50")) + '.' + QString::number(lastOctet)),
      dir_(qEnvironmentVariable("ARDENA_TEST_STATE_DIR", QStringLiteral("/tmp/ardena-test-peers")) +
           QStringLiteral("/mariadb-") + QString::number(lastOctet)) {}

PrivateMariaDb::~PrivateMariaDb() {
    try {
        Stop();
    } catch (const std::exception &) {
        // nothing more to do at the end of a test program
    }
}

void PrivateMariaDb::script(const QStringList &arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), QStringList{qEnvironmentVariable("ARDENA_SOURCE_DIR", QStringLiteral(".")) +
                                                QStringLiteral("/scripts/local-mariadb.sh")} +
                                        arguments);
    // The script gives the server thirty seconds to come up.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("local-mariadb.sh " + arguments.join(' ').toStdString() + " failed");
}

void PrivateMariaDb::StartFresh() {
    script({QStringLiteral("start"), QStringLiteral("--fresh"), QStringLiteral("--dir"), dir_,
            QStringLiteral("--address"), host_, QStringLiteral("--root-password"), TestDatabase::rootPassword()});
    TestDatabase::reset(Dump::Demo, host_, TestDatabase::rootPassword(), TestDatabase::sqlDir());
}

void PrivateMariaDb::Start() {
    script({QStringLiteral("start"), QStringLiteral("--dir"), dir_, QStringLiteral("--address"), host_,
            QStringLiteral("--root-password"), TestDatabase::rootPassword()});
}

void PrivateMariaDb::Stop() { script({QStringLiteral("stop"), QStringLiteral("--dir"), dir_}); }

} // namespace test
