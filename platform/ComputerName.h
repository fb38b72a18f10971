// The computer name of this machine: the host name up to its first ".", at most 15 characters.
#pragma once

#include <QString>

// The short form of a host name: the part before the first ".", cut to 15
// characters. Cutting (rather than giving up on a long name) keeps the name
// from ever being empty, since an empty name would match every desk.
QString ShortComputerName(const QString &hostName);

// ShortComputerName of this machine's host name.
QString GetPlatformComputerName();
