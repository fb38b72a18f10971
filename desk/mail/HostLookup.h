// Name-to-address resolution and the local host name.
#pragma once

#include <QString>

namespace mail {

// The first IPv4 address of the name as dotted text, or empty. An empty name
// becomes the local host name; the caller's variable gets the trimmed name,
// and its IDNA form is looked up (empty when it has none).
QString GetIPAddress(QString &sHostName);

// The local host name, or empty.
QString GetIPHost();

} // namespace mail
