// PrivateMariaDb: a MariaDB of one test program's own, which the test stops and starts at will.
#pragma once

#include <QString>

namespace test {

// A server on <ARDENA_TEST_NET>.<lastOctet>, port 3306, with its data under
// ARDENA_TEST_STATE_DIR/mariadb-<lastOctet>, started through
// scripts/local-mariadb.sh exactly as the shared 'db' fixture starts its
// one. Root has TestDatabase::rootPassword(). Stop() and Start() keep the
// data, so the desks find their rows again after a restart.
class PrivateMariaDb {
public:
    explicit PrivateMariaDb(int lastOctet);
    ~PrivateMariaDb(); // stops the server

    const QString &host() const { return host_; }

    // A new data folder with the demo data imported; the server keeps running.
    void StartFresh();
    void Start();
    void Stop();
    void Restart() { Stop(); Start(); }
    // Freezes the server (SIGSTOP) as a hung machine or a cut network would:
    // connections stay open and nothing answers; returns once every thread
    // has stopped. Resume (SIGCONT) thaws it; Start and Stop thaw it first.
    void Pause();
    void Resume();

private:
    void script(const QStringList &arguments);
    int serverPid() const; // 0 when not running
    static bool allThreadsStopped(int pid);

    QString host_;
    QString dir_;
};

} // namespace test
