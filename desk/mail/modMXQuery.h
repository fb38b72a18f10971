// MX look-up of our own over UDP, and the reverse look-up of an IPv4 address.
#pragma once

#include "desk/mail/MxAnswer.h"

#include <QString>
#include <QStringList>

namespace mail::modMXQuery {

// Process-wide state; discovery runs once and is reused.
struct State {
    QStringList DnsServers;
    int DnsServerCount = 0;
    QString LocalDomain;
    QString BaseDomain;
    QString QueryDomain;
    QString BestMX;
    QList<MxRecord> MXList;
};

const State &state();

// The mail exchanger of the domain (empty: the computer's own domain), or
// empty text. Raises MailError 20000 "MXQuery" with the texts of the
// failure table.
QString LookupMX(const QString &domain);

// Host name of a dotted IPv4 address, or empty text.
QString LookupHostName(const QString &address);

// Tests and tools: where discovery reads (default /etc/resolv.conf), the
// DNS port (default 53), the receive limit (default 5000 ms), and forgetting
// what discovery found.
void setResolvConfPath(const QString &path);
void setDnsPort(int port);
void setReceiveTimeoutMs(int ms);
void reset();

} // namespace mail::modMXQuery
