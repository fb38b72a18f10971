// Builds the MX query datagram.
#include "desk/mail/DnsQuery.h"

namespace mail {

static void appendLabel(QByteArray &out, const QByteArray &label)
{
    out.append(char(label.size()));
    out.append(label);
}

QByteArray EncodeQName(const QString &domain)
{
    QByteArray out;
    QByteArray label;
    for (QChar c : domain) {
        if (c == u'.') {
            appendLabel(out, label);
            label.clear();
        } else {
            label.append(c.unicode() < 256 ? char(c.unicode()) : '?');
        }
    }
    appendLabel(out, label);
    return out;
}

QByteArray buildMxQuery(std::uint16_t id, const QString &domain)
{
    QByteArray q;
    q.append(char(id >> 8)).append(char(id & 0xFF));
    q.append(char(0x01)).append(char(0x00));
    q.append(char(0)).append(char(1));        // QDCOUNT
    q.append(QByteArray(6, '\0'));            // ANCOUNT, NSCOUNT, ARCOUNT
    q.append(EncodeQName(domain));
    q.append(char(0));
    q.append(char(0)).append(char(15));       // MX
    q.append(char(0)).append(char(1));        // IN
    return q;
}

} // namespace mail
