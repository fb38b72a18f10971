// PrivateMariaDb: a MariaDB of one test program's own, which the test stops and starts at will.
#include "tests/support/PrivateMariaDb.h"

#include "tests/support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <signal.h>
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
    Resume();
    script({QStringLiteral("start"), QStringLiteral("--dir"), dir_, QStringLiteral("--address"), host_,
            QStringLiteral("--root-password"), TestDatabase::rootPassword()});
}

void PrivateMariaDb::Stop() {
    Resume();
    script({QStringLiteral("stop"), QStringLiteral("--dir"), dir_});
}

void PrivateMariaDb::Pause() {
    const pid_t pid = serverPid();
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0)
        throw std::runtime_error("no server to pause in " + dir_.toStdString());
    // The signal only starts the stop: a thread may still answer until
    // every one of them has stopped.
    QDeadlineTimer deadline(30000);
    while (!allThreadsStopped(pid)) {
        if (deadline.hasExpired())
            throw std::runtime_error("the server in " + dir_.toStdString() + " did not stop");
        QThread::msleep(10);
    }
}

void PrivateMariaDb::Resume() {
    if (const pid_t pid = serverPid(); pid > 0)
        ::kill(pid, SIGCONT);
}

int PrivateMariaDb::serverPid() const {
    QFile pidFile(dir_ + QStringLiteral("/server.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0; // not running
    return pidFile.readAll().trimmed().toInt();
}

bool PrivateMariaDb::allThreadsStopped(int pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile stat(tasks + '/' + thread + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        // "pid (name) S ...": the state follows the name's closing parenthesis.
        const QByteArray line = stat.readAll();
        const qsizetype state = line.lastIndexOf(')') + 2;
        if (state < 2 || state >= line.size() || (line[state] != 'T' && line[state] != 't'))
            return false;
    }
    return !threads.isEmpty();
}

} // namespace test
