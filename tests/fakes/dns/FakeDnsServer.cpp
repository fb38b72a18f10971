// A DNS responder for what a real server would not send.
#include "tests/fakes/dns/FakeDnsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace fakes {

namespace {

// Binds a UDP socket to the given IPv4 address with port 0 left from the zeroed sockaddr, so the
// kernel picks a free port; throws std::runtime_error when the socket or the bind fails.
int bindUdp(const QString &address)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, address.toLatin1().constData(), &sa.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
        throw std::runtime_error("fake DNS cannot bind " + address.toStdString());
    return fd;
}

// Appends v as two bytes, high byte first (network order).
void put16(QByteArray &b, int v)
{
    b.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}

// Encodes each dot-separated part as a length byte followed by its Latin-1 text, without the
// closing zero byte, e.g. "mx.a" gives 2 'm' 'x' 1 'a'.
QByteArray labels(const QString &name)
{
    QByteArray out;
    for (const QString &l : name.split(u'.')) {
        out.append(char(l.size()));
        out.append(l.toLatin1());
    }
    return out;
}

// Header of the response: the query's id and question, QR set, n answers.
QByteArray responseHead(const QByteArray &query, int answers)
{
    // Copies the whole query so its id and question stay; byte 2 = 0x81 sets QR and RD, byte 3 =
    // 0x80 sets RA with rcode 0, bytes 6..7 are the answer count.
    QByteArray r = query;
    r[2] = char(0x81);
    r[3] = char(0x80);
    r[6] = char(answers >> 8);
    r[7] = char(answers & 0xFF);
    return r;
}

void appendMx(QByteArray &r, int preference, const QByteArray &exchange)
{
    // 0xC00C points at offset 12, where the question name follows the 12-byte header; then type 15
    // (MX), class 1 (IN), TTL 3600, and RDLENGTH covering the 2-byte preference plus the exchange.
    put16(r, 0xC00C);   // owner: the question name
    put16(r, 15);
    put16(r, 1);
    r.append(QByteArray("\0\0\x0e\x10", 4));
    put16(r, int(exchange.size()) + 2);
    put16(r, preference);
    r.append(exchange);
}

} // namespace

FakeDnsServer::FakeDnsServer(const QString &address, Script script) : m_script(std::move(script))
{
    m_fd = bindUdp(address);
    // A second socket on the same address gets another port; replies marked fromOtherPort leave
    // from it.
    m_otherFd = bindUdp(address);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FakeDnsServer::~FakeDnsServer()
{
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
    ::close(m_otherFd);
}

void FakeDnsServer::serve()
{
    char buf[2048];
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n <= 0)
            continue;
        ++m_queries;
        // Every reply the script returns goes back to the sender; an empty list leaves the query
        // unanswered.
        for (const Reply &r : m_script(QByteArray(buf, int(n))))
            ::sendto(r.fromOtherPort ? m_otherFd : m_fd, r.bytes.constData(), r.bytes.size(), 0,
                     reinterpret_cast<sockaddr *>(&from), len);
    }
}

QByteArray FakeDnsServer::mxAnswer(const QByteArray &query, const QList<std::pair<QString, int>> &records,
                                   bool compressed)
{
    QByteArray r = responseHead(query, int(records.size()));
    for (const auto &[exchange, pref] : records) {
        // Writes only the first label, then a pointer to the question name, e.g. "mx.example.org"
        // becomes 2 'm' 'x' C0 0C.
        if (compressed) {
            const QString first = exchange.section(u'.', 0, 0);
            QByteArray name;
            name.append(char(first.size())).append(first.toLatin1());
            put16(name, 0xC00C);
            appendMx(r, pref, name);
        } else {
            appendMx(r, pref, labels(exchange) + QByteArray(1, '\0'));
        }
    }
    return r;
}

QByteArray FakeDnsServer::pointerLoopAnswer(const QByteArray &query)
{
    QByteArray r = responseHead(query, 1);
    // Skips owner, type, class, TTL, RDLENGTH and preference, so the pointer targets its own
    // offset and a decoder following it loops.
    const int at = int(r.size()) + 2 + 2 + 2 + 4 + 2 + 2;   // where the exchange name starts
    QByteArray loop;
    put16(loop, 0xC000 | at);
    appendMx(r, 10, loop);
    return r;
}

QByteArray FakeDnsServer::withId(QByteArray reply, quint16 id)
{
    // Overwrites the id, high byte first.
    reply[0] = char(id >> 8);
    reply[1] = char(id & 0xFF);
    return reply;
}

} // namespace fakes
