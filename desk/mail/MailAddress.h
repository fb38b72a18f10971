// Addresses and domains as they go on the wire: IDNA domains, and whether a local part needs SMTPUTF8.
#pragma once

#include <QString>
#include <QStringList>

namespace mail {

// The longest label a DNS name can carry (its length byte holds 0-63), and
// the longest name in its dotted form.
inline constexpr int kMaxDnsLabel = 63;
inline constexpr int kMaxDnsName = 253;

bool IsAscii(QStringView text);

// An ASCII domain as it is, a domain with other characters in its IDNA form
// ("müller.de" -> "xn--mller-kva.de"), without a trailing dot; empty when it
// has no such form, a label is empty or longer than 63 characters, or the
// name is longer than 253.
QString AceDomain(const QString &domain);

// The address with a non-ASCII domain (after the last "@") in IDNA form and
// its local part unchanged; empty when that domain has no IDNA form.
QString WireAddress(const QString &address);

// True when the local part holds a character outside ASCII: only a server
// that offers SMTPUTF8 can take it.
bool NeedsSmtpUtf8(const QString &address);

} // namespace mail
