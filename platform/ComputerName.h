// The computer name of this machine: the host name up to its first ".", cut to
// 15 characters for the telephony server, to 50 for the desk's own rows.
#pragma once

#include <QString>

// The short form of a host name: the part before the first ".", cut to 15
// characters. Cutting (rather than giving up on a long name) keeps the name
// from ever being empty, since an empty name would match every desk.
QString ShortComputerName(const QString &hostName);

// The part before the first "." cut to 50 characters, the width of the
// ComputerName columns: desks whose names share their first 15 characters
// stay apart in the call rows, the take-over and the logs.
QString DeskComputerName(const QString &hostName);

// ShortComputerName of this machine's host name: the name the telephony
// server knows the desk by.
QString GetPlatformComputerName();

// DeskComputerName of this machine's host name.
QString GetPlatformDeskComputerName();
