// The name of the account the process runs under (the Windows user name of the desk).
#pragma once

#include <QString>

#include <cstddef>
#include <optional>

// The login name of a user id, from the password database; nothing when the
// id has no entry. The one place that looks accounts up. firstBuffer: the
// size of the first try (0: the system's suggestion); a larger entry is read
// with a larger buffer.
std::optional<QString> AccountName(unsigned uid, std::size_t firstBuffer = 0);

// The login name of the process's effective user; "" when the account has no
// entry. Never the environment's word ($USER) for who the user is.
QString GetUserName();
