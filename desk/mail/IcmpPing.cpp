// ICMP echo with our own packet and checksum: raw socket, else the ping datagram socket.
#include "desk/mail/IcmpPing.h"

#include "desk/mail/AddressCheck.h"
#include "desk/mail/HostLookup.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mail {

namespace {

constexpr int kDataSize = 32;
constexpr int kTimeoutMs = 255;

// Internet checksum: big-endian 16-bit words are summed, an odd last byte counts as a high byte,
// and carries are folded back; e.g. a sum of 0x1FFFE folds to 0xFFFF, whose complement is 0.
std::uint16_t checksum(const unsigned char *p, int n)
{
    std::uint32_t sum = 0;
    for (int i = 0; i + 1 < n; i += 2)
        sum += std::uint32_t(p[i] << 8 | p[i + 1]);
    if (n & 1)
        sum += std::uint32_t(p[n - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
}

// Closes the socket on every return from Ping; raw tells awaitReply whether an IP header precedes
// the ICMP data.
struct Fd {
    int fd = -1;
    bool raw = false;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

struct Reply {
    in_addr from{};
    QByteArray data;
    qint64 ms = 0;
};

// The echo reply to our id and sequence, or false after the time limit.
bool awaitReply(const Fd &s, std::uint16_t id, std::uint16_t seq, const QElapsedTimer &clock, Reply &out)
{
    // One deadline for the whole wait, so packets that are not our reply do not extend it.
    QDeadlineTimer deadline(kTimeoutMs);
    unsigned char buf[1500];
    while (!deadline.hasExpired()) {
        pollfd p{s.fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(deadline.remainingTime()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(s.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n <= 0)
            continue;
        int off = 0;
        if (s.raw) {
            // The low nibble of the first IP byte counts 32-bit words: 0x45 gives a 20-byte
            // header.
            off = (buf[0] & 0x0F) * 4;   // raw sockets see the IP header too
            if (n < off + 8)
                continue;
        }
        const auto *icmp = reinterpret_cast<const icmphdr *>(buf + off);
        // The 8 bytes are the ICMP echo header; anything shorter, not an echo reply, or with
        // another sequence is skipped.
        if (n < off + 8 || icmp->type != ICMP_ECHOREPLY || ntohs(icmp->un.echo.sequence) != seq)
            continue;
        if (s.raw && ntohs(icmp->un.echo.id) != id)
            continue;   // the datagram socket sets and filters the id itself
        out.from = from.sin_addr;
        out.data = QByteArray(reinterpret_cast<const char *>(buf + off + 8), int(n - off - 8));
        // The clock started before sendto, so the time includes sending.
        out.ms = clock.elapsed();
        return true;
    }
    return false;
}

} // namespace

bool Ping(QString &Address, QString &RoundTripTime, QString &DataSize, bool &DataMatch)
{
    QString target = Address;
    // A copy goes to GetIPAddress so that its trimming does not change Address.
    if (!IsDottedQuad(Address)) {
        QString name = Address;
        target = GetIPAddress(name);
    }
    if (target.isEmpty())
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = in_addr_t(IPToLong(target));

    Fd s;
    s.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    // A raw socket needs privilege; without it the unprivileged ICMP datagram socket is tried.
    s.raw = s.fd >= 0;
    if (s.fd < 0)
        s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (s.fd < 0)
        return false;

    const auto id = std::uint16_t(QRandomGenerator::global()->bounded(65536));
    const auto seq = std::uint16_t(QRandomGenerator::global()->bounded(65536));
    QByteArray request(kDataSize, '\0');
    // Each data byte is 1 to 255, never zero.
    for (char &c : request)
        c = char(QRandomGenerator::global()->bounded(1, 256));
    unsigned char packet[8 + kDataSize] = {};
    auto *hdr = reinterpret_cast<icmphdr *>(packet);
    hdr->type = ICMP_ECHO;
    hdr->un.echo.id = htons(id);
    hdr->un.echo.sequence = htons(seq);
    std::copy(request.begin(), request.end(), packet + 8);
    // The checksum field is still zero here, as the checksum requires; the result is stored
    // big-endian in bytes 2 and 3.
    const std::uint16_t sum = checksum(packet, sizeof packet);
    packet[2] = char(sum >> 8);
    packet[3] = char(sum & 0xFF);

    QElapsedTimer clock;
    clock.start();
    if (::sendto(s.fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&to), sizeof to) <= 0)
        return false;
    Reply reply;
    if (!awaitReply(s, id, seq, clock, reply))
        return false;

    RoundTripTime = QString::number(reply.ms);
    Address = QString::fromLatin1(inet_ntoa(reply.from));
    DataSize = QString::number(reply.data.size()) + QStringLiteral(" bytes");
    // The comparison ignores letter case, so data differing only in case still count as matching.
    DataMatch = QString::fromLatin1(reply.data).compare(QString::fromLatin1(request), Qt::CaseInsensitive) == 0;
    // The outputs are filled even when the reply came from another address; only a reply from the
    // pinged address returns true.
    return reply.from.s_addr == to.sin_addr.s_addr;
}

} // namespace mail
