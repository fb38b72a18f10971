// Sends one MX query to the first DNS server and picks the best exchanger.
#include "desk/mail/modMXQuery.h"

#include "desk/mail/DnsQuery.h"
#include "desk/mail/DnsSettings.h"
#include "desk/mail/MailAddress.h"
#include "desk/mail/MailError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mail::modMXQuery {

namespace {

// Shared by LookupMX and LoadDnsSettings; state() exposes it read-only and reset() empties it.
State g_state;
QString g_resolvConf = QStringLiteral("/etc/resolv.conf");
int g_port = 53;
int g_timeoutMs = 5000;

// Every failure in this file is thrown with code 20000 and source "MXQuery".
[[noreturn]] void raise(const char *text)
{
    throw MailError(20000, QStringLiteral("MXQuery"), QString::fromLatin1(text));
}

// Closes the descriptor when it leaves scope, including when raise throws mid-query. Copying is
// deleted so the descriptor is closed only once. fd is negative when socket() fails.
class UdpSocket {
public:
    UdpSocket() : fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~UdpSocket() { if (fd >= 0) ::close(fd); }
    UdpSocket(const UdpSocket &) = delete;
    UdpSocket &operator=(const UdpSocket &) = delete;
    const int fd;
};

// inet_addr of the text, else the first IPv4 address of the name.
bool ResolveIPv4(const QString &text, in_addr &out)
{
    const QByteArray name = text.toLatin1();
    // A dotted address is used as it is, without a name lookup.
    if (inet_pton(AF_INET, name.constData(), &out) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *res = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &res) != 0 || !res)
        return false;
    // The cast holds because hints restrict results to AF_INET; only the first address is kept.
    out = reinterpret_cast<sockaddr_in *>(res->ai_addr)->sin_addr;
    freeaddrinfo(res);
    return true;
}

void LoadDnsSettings()
{
    QFile f(g_resolvConf);
    QString text;
    // A missing or unreadable file leaves the text empty, and that empty text is still parsed.
    if (f.open(QIODevice::ReadOnly))
        text = QString::fromLatin1(f.readAll());
    const DnsSource source = pickDnsSource(parseResolvConf(text), {});
    // LookupHostName is handed in for finishing the settings; the count is taken from the list
    // size, and LookupMX tests that count.
    const DnsSettings s = finishDnsSettings(source, LookupHostName);
    g_state.DnsServers = s.servers;
    g_state.DnsServerCount = int(s.servers.size());
    g_state.LocalDomain = s.localDomain;
    g_state.BaseDomain = s.baseDomain;
}

// Waits for the datagram that answers the query; anything else is dropped.
QByteArray receiveAnswer(int fd, const sockaddr_in &server, const QByteArray &query)
{
    // One deadline covers the whole wait, so stray datagrams do not extend it. With 5000 ms and a
    // stray reply at 3000 ms, the next poll gets 2000 ms.
    QDeadlineTimer deadline(g_timeoutMs);
    QByteArray buf(2048, '\0');
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            raise("Problem receiving MX query");
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            raise("Problem receiving MX query");
        // A poll timeout loops back so the deadline check at the top raises.
        if (r == 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(fd, buf.data(), buf.size(), 0,
                                     reinterpret_cast<sockaddr *>(&from), &fromLen);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            raise("Problem receiving MX query");
        // Datagrams from any address or port other than the server queried are ignored.
        if (from.sin_addr.s_addr != server.sin_addr.s_addr || from.sin_port != server.sin_port)
            continue;
        const QByteArray answer = buf.left(int(n));
        // A datagram from the right server that answersQuery rejects is dropped and the wait goes
        // on.
        if (answersQuery(answer, query))
            return answer;
    }
}

} // namespace

const State &state() { return g_state; }

void setResolvConfPath(const QString &path) { g_resolvConf = path; }
void setDnsPort(int port) { g_port = port; }
void setReceiveTimeoutMs(int ms) { g_timeoutMs = ms; }
void reset() { g_state = State{}; }

QString LookupMX(const QString &domainIn)
{
    // Cleared first, so a failure or an empty result leaves no earlier answer behind.
    g_state.BestMX.clear();
    g_state.MXList.clear();
    // Discovery runs only while no servers are known, so later calls reuse it until reset().
    if (g_state.DnsServerCount == 0)
        LoadDnsSettings();
    if (g_state.DnsServerCount == 0)
        raise("No DNS entries found, MX Query cannot contine.");
    const QString typed = domainIn.isEmpty() ? g_state.LocalDomain : domainIn;
    // The query carries ASCII labels of up to 63 characters: an international
    // name is asked for in its IDNA form, one that cannot be is refused here.
    const QString domain = AceDomain(typed);
    // The length test uses the name as typed: "a.io" (4 characters) is refused, while "ab.io"
    // passes.
    if (typed.size() <= 4 || domain.isEmpty())
        raise("No Valid Domain Specified");
    g_state.QueryDomain = domain;

    UdpSocket sock;
    // A socket or server-address failure returns empty text rather than raising.
    if (sock.fd < 0)
        return {};
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(std::uint16_t(g_port));
    if (!ResolveIPv4(g_state.DnsServers.first(), server.sin_addr))
        return {};

    // The query id is random, from 0 to 65535.
    const QByteArray query = buildMxQuery(std::uint16_t(QRandomGenerator::system()->bounded(65536)), domain);
    const ssize_t sent = ::sendto(sock.fd, query.constData(), query.size(), 0,
                                  reinterpret_cast<const sockaddr *>(&server), sizeof server);
    if (sent <= 0)
        raise("Problem sending MX query");
    const QByteArray answer = receiveAnswer(sock.fd, server, query);

    if (const int count = answerCount(answer)) {
        const MxAnswer parsed = ParseMXAnswers(answer, count);
        g_state.BestMX = parsed.best;
        g_state.MXList = parsed.list;
        return parsed.best;
    }
    // No record: try the parent while the name lies below the computer's base domain.
    const QString &base = g_state.BaseDomain;
    const int dot = domain.indexOf(u'.');
    // indexOf finds the base anywhere, not only as a suffix. With base "example.com",
    // "mail.sales.example.com" (base at index 11) retries "sales.example.com" (index 6). That then
    // retries "example.com", where the index is 0 and the result is empty. Each retry clears the
    // results and replaces QueryDomain.
    if (base.isEmpty() || dot < 0 || domain.indexOf(base) < 1)
        return {};
    return LookupMX(domain.mid(dot + 1));
}

QString LookupHostName(const QString &address)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // Only dotted IPv4 text is accepted; anything else gives empty text.
    if (inet_pton(AF_INET, address.toLatin1().constData(), &sa.sin_addr) != 1)
        return {};
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes the call fail instead of returning the numeric form, so an address with no
    // name gives empty text.
    if (getnameinfo(reinterpret_cast<sockaddr *>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return {};
    return QString::fromLatin1(host);
}

} // namespace mail::modMXQuery
