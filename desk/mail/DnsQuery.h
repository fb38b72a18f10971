// The DNS query datagram asking for the MX records of one domain.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace mail {

// Length-prefixed labels without the closing zero; an empty label
// (leading, doubled or trailing ".") is a zero length byte. Empty for a name
// the query cannot carry: a label over 63 characters, or one not in ASCII
// (ask for the IDNA form, AceDomain in MailAddress.h).
QByteArray EncodeQName(const QString &domain);

// Header (id, recursion desired, one question) + QNAME + 0 + QTYPE 15 + QCLASS 1.
QByteArray buildMxQuery(std::uint16_t id, const QString &domain);

constexpr int kDnsHeaderSize = 12;

} // namespace mail
