// ICMP echo request to a host, as the host check of level 2 uses it.
#pragma once

#include <QString>

namespace mail {

// One echo request of 32 random bytes, 255 ms limit. Address receives the
// replying address, RoundTripTime the milliseconds, DataSize "<n> bytes";
// DataMatch tells whether the echoed data equal ours. False without the
// privilege to send ICMP.
bool Ping(QString &Address, QString &RoundTripTime, QString &DataSize, bool &DataMatch);

} // namespace mail
