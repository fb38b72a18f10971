// The name of the account the process runs under (the Windows user name of the desk).
#pragma once

#include <QString>

#include <optional>

// The login name of a user id, from the password database; nothing when the
// id has no entry. The one place that looks accounts up.
std::optional<QString> AccountName(unsigned uid);

// The login name of the process's effective user; "" when the account has no
// entry. Never the environment's word ($USER) for who the user is.
QString GetUserName();
