// Discovery of the DNS servers and the computer's own DNS domain.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace mail {

// What one source names: servers as a text of addresses separated by
// blanks or ",", and a domain; either may be empty.
struct DnsSource {
    QString servers;
    QString domain;
};

struct DnsSettings {
    QStringList servers;     // in the order found; only the first is queried
    QString localDomain;
    QString baseDomain;      // the last two labels of the local name
};

// The system's own network parameters come first. Only when they leave the
// servers or the domain empty do the fallback sources count: in their
// order, each non-empty value replaces what was gathered so far, for the
// servers and the domain separately, so the last non-empty source wins.
DnsSource pickDnsSource(const DnsSource &network, const QList<DnsSource> &fallbacks);

// Splits the server text into servers and derives the domains. With no
// domain, the host name of the first server (hostName) stands in.
DnsSettings finishDnsSettings(const DnsSource &source,
                              const std::function<QString(const QString &)> &hostName);

// resolv.conf: every "nameserver" line in order; "domain", else the first
// "search" entry.
DnsSource parseResolvConf(const QString &text);

} // namespace mail
