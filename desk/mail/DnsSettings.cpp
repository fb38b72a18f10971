// Picks DNS servers and domain from the sources in their order of precedence.
#include "desk/mail/DnsSettings.h"

#include <QRegularExpression>

namespace mail {

DnsSource pickDnsSource(const DnsSource &network, const QList<DnsSource> &fallbacks)
{
    DnsSource out = network;
    // When the network source already names both servers and a domain, the fallbacks are not read
    // at all.
    if (!out.servers.isEmpty() && !out.domain.isEmpty())
        return out;
    for (const DnsSource &s : fallbacks) {
        if (!s.servers.isEmpty())
            out.servers = s.servers;
        if (!s.domain.isEmpty())
            out.domain = s.domain;
    }
    return out;
}

DnsSettings finishDnsSettings(const DnsSource &source,
                              const std::function<QString(const QString &)> &hostName)
{
    DnsSettings out;
    QString list = source.servers;
    list.replace(u' ', u',');
    if (list.endsWith(u','))
        list.chop(1);
    if (!list.isEmpty())
        out.servers = list.split(u',');
    out.localDomain = source.domain;

    QString name = source.domain;
    // The host name only fills the local domain when it has a dot: "ns1.corp.example" gives
    // localDomain "corp.example" and baseDomain "corp.example".
    if (name.isEmpty() && !out.servers.isEmpty() && hostName) {
        name = hostName(out.servers.first());
        const int dot = name.indexOf(u'.');
        if (dot >= 0)
            out.localDomain = name.mid(dot + 1);
    }
    const QStringList parts = name.split(u'.');
    // A name with fewer than two labels stays whole, and an empty name gives an empty baseDomain;
    // "a.b.c" gives "b.c".
    out.baseDomain = parts.size() < 2 ? name : parts[parts.size() - 2] + u'.' + parts.last();
    return out;
}

DnsSource parseResolvConf(const QString &text)
{
    DnsSource out;
    QStringList servers;
    QString search;
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        if (words.size() < 2)
            continue;
        // Only the first word after the keyword counts, and a later line of the same keyword
        // overwrites an earlier one.
        if (words[0] == u"nameserver")
            servers << words[1];
        else if (words[0] == u"domain")
            out.domain = words[1];
        else if (words[0] == u"search")
            search = words[1];
    }
    // A "domain" line wins over "search" wherever the two appear in the text.
    if (out.domain.isEmpty())
        out.domain = search;
    out.servers = servers.join(u',');
    return out;
}

} // namespace mail
