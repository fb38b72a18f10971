// TrickleProxy: a TCP proxy between a program and its server that, when told, passes the server's answer on
// one byte at a time, as a slow network or an overloaded server would.
#include "tests/support/TrickleProxy.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace test {
namespace {

// The host is read as IPv4 text by inet_pton, and the port is cut to 16 bits.
sockaddr_in address(const QString &host, unsigned port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host.toLatin1().constData(), &a.sin_addr);
    return a;
}

// Uses steady_clock, so a change of the wall clock does not shift the byte pacing.
long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Loops because send may write only part of the data. MSG_NOSIGNAL turns a closed peer into an
// error rather than SIGPIPE, and false comes back on that error or on zero bytes written.
bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

TrickleProxy::TrickleProxy(const QString &host, const QString &target, unsigned port)
    : host_(host), target_(target), port_(port)
{
    // The destructor writes one byte to this pipe that no one reads, so its read end stays
    // readable and wakes the acceptor and every connection thread alike.
    if (::pipe(stopPipe_) != 0)
        throw std::runtime_error("pipe");
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in a = address(host, port);
    if (::bind(listener_, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0)
        throw std::runtime_error("TrickleProxy cannot listen on " + host.toStdString());
    // Started last, once the listener is bound and listening.
    acceptor_ = std::thread([this] { accept(); });
}

TrickleProxy::~TrickleProxy()
{
    (void)::write(stopPipe_[1], "x", 1);
    // The acceptor is joined before joins_ is walked, because the acceptor thread is what adds to
    // that vector.
    acceptor_.join();
    for (std::thread &t : joins_)
        t.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

void TrickleProxy::accept()
{
    for (;;) {
        pollfd p[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // A poll error or the stop byte ends accepting; a failed accept is skipped and polling
        // goes on.
        if (::poll(p, 2, -1) < 0 || p[1].revents)
            return;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0)
            joins_.emplace_back([this, client] { join(client); });
    }
}

// Carries bytes both ways until either side closes or the proxy ends.
void TrickleProxy::join(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = address(target_, port_);
    // When the target cannot be reached, the program's connection is closed at once, so the
    // program sees its server go away.
    if (::connect(server, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    QByteArray held; // the server's answer not yet passed on
    // A value of 0 lets the first held byte go at once.
    long long nextByte = 0;
    char buffer[16384];
    for (bool open = true; open;) {
        // byteMs_ is read once per pass so that both branches agree. A switch to 0 sends
        // everything held at once on the next pass.
        const int byteMs = byteMs_;
        if (byteMs == 0 && !held.isEmpty()) {
            open = sendAll(client, held.constData(), size_t(held.size()));
            held.clear();
        } else if (!held.isEmpty() && nowMs() >= nextByte) {
            // One byte per pass in trickle mode. For example, with byteMs 3000, a 10-byte answer
            // takes about 27 seconds after its first byte.
            open = sendAll(client, held.constData(), 1);
            held.remove(0, 1);
            nextByte = nowMs() + byteMs;
        }
        pollfd p[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // With nothing held, this wakes every 100 ms to notice a new byteMs_. With bytes held, it
        // sleeps until the next byte is due, but at most 100 ms.
        const int wait = held.isEmpty() ? 100 : int(std::max(0LL, std::min<long long>(100, nextByte - nowMs())));
        if (!open || ::poll(p, 3, wait) < 0 || p[2].revents)
            break;
        // The program's bytes go to the server at once, without pacing.
        if (p[0].revents) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            open = n > 0 && sendAll(server, buffer, size_t(n));
        }
        // The server's bytes are only appended to held, so they leave through the pacing above on
        // later passes.
        if (p[1].revents && open) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            open = n > 0;
            if (open)
                held.append(buffer, n);
        }
    }
    ::close(server);
    ::close(client);
}

} // namespace test
