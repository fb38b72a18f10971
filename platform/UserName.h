// The name of the account the process runs under (the Windows user name of the desk).
#pragma once

#include <QString>

// The login name of the process's effective user; falls back to $USER and
// then to "" when the account has no entry.
QString GetUserName();
