// TrickleProxy: a TCP proxy between a program and its server that, when told, passes the server's answer on
// one byte at a time, as a slow network or an overloaded server would.
#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace test {

// Listens on host:port and joins every connection to target:port. What the
// program sends goes on at once; what the server answers goes on at once
// too until Trickle() is called, and from then on one byte every byteMs
// (for connections already open as well as new ones).
class TrickleProxy {
public:
    TrickleProxy(const QString &host, const QString &target, unsigned port = 3306);
    ~TrickleProxy(); // closes every connection

    void Trickle(int byteMs = 3000) { byteMs_ = byteMs; }
    void PassFreely() { byteMs_ = 0; }
    const QString &host() const { return host_; }

private:
    void accept();
    void join(int client);

    QString host_;
    QString target_;
    unsigned port_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::atomic<int> byteMs_{0};
    std::thread acceptor_;
    std::vector<std::thread> joins_;
};

} // namespace test
