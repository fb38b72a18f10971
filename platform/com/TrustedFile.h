// Which files may decide the code a program loads: the machine hive and the libraries it names.
#pragma once

#include <QString>

namespace com {

// Empty when the file may be trusted: owned by root or by the user running the
// program, and writable by nobody else. Also empty when it does not exist (the
// caller finds it missing). Otherwise the reason, e.g. "writable by others".
QString distrustReason(const QString &path);

// True when the file may be trusted; otherwise writes one line naming the file
// and the reason to stderr and answers false.
bool trustedForLoading(const QString &path);

} // namespace com
