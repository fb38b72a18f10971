// Addresses and domains as they go on the wire: IDNA domains, and whether a local part needs SMTPUTF8.
#include "desk/mail/MailAddress.h"

#include <QUrl>

#include <algorithm>

namespace mail {

bool IsAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QString AceDomain(const QString &domain)
{
    // Left as typed (case and all) when ASCII; only what the query cannot carry is refused.
    QString ace = IsAscii(domain) ? domain : QUrl::toAce(domain);   // empty for an overlong or empty label
    // One trailing dot names the root, which the query adds itself; any other
    // empty label would end the name in the query early.
    if (ace.endsWith(u'.'))
        ace.chop(1);
    if (ace.size() > kMaxDnsName)
        return {};
    for (const QStringView label : QStringView(ace).split(u'.'))
        if (label.isEmpty() || label.size() > kMaxDnsLabel)
            return {};
    return ace;
}

QString WireAddress(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    if (at < 0)
        return address;
    const QString domain = address.mid(at + 1);
    if (IsAscii(domain))
        return address;   // what the server makes of it is the server's to say
    const QString ace = QUrl::toAce(domain);
    return ace.isEmpty() ? QString() : address.left(at + 1) + ace;
}

bool NeedsSmtpUtf8(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    return !IsAscii(QStringView(address).left(at < 0 ? address.size() : at));
}

} // namespace mail
