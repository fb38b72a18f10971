// The account name of the process, read from the password database.
#include "platform/UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

std::optional<QString> AccountName(unsigned uid)
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return std::nullopt;
    return QString::fromLocal8Bit(found->pw_name);
}

QString GetUserName() { return AccountName(geteuid()).value_or(QString()); }
