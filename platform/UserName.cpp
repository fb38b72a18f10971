// The account name of the process, read from the password database.
#include "platform/UserName.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {
// An entry larger than this is no account anyone logs on with.
constexpr std::size_t kLargestEntry = 16 * 1024 * 1024;
} // namespace

std::optional<QString> AccountName(unsigned uid, std::size_t firstBuffer)
{
    if (firstBuffer == 0) {
        const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        firstBuffer = size > 0 ? std::size_t(size) : 16384;
    }
    // The suggested size is only a hint: an entry with many or long fields
    // needs more, and the look-up says so with ERANGE.
    std::vector<char> buffer(firstBuffer);
    for (;;) {
        passwd entry{};
        passwd *found = nullptr;
        const int error = getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < kLargestEntry) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error == EINTR)
            continue;
        if (error != 0 || !found || !found->pw_name)
            return std::nullopt;
        return QString::fromLocal8Bit(found->pw_name);
    }
}

QString GetUserName() { return AccountName(geteuid()).value_or(QString()); }
