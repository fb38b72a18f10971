// Builds the MX query datagram.
#include "desk/mail/DnsQuery.h"

namespace mail {

static bool appendLabel(QByteArray &out, const QByteArray &label)
{
    if (label.size() > 63)
        return false;   // the length byte's top bits would make it a pointer
    out.append(char(label.size()));
    out.append(label);
    return true;
}

QByteArray EncodeQName(const QString &domain)
{
    QByteArray out;
    QByteArray label;
    for (QChar c : domain) {
        if (c == u'.') {
            if (!appendLabel(out, label))
                return {};
            label.clear();
        } else if (c.unicode() < 0x80) {
            label.append(char(c.unicode()));
        } else {
            return {};
        }
    }
    return appendLabel(out, label) ? out : QByteArray();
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
