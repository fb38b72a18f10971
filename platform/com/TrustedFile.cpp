// The owner and mode checks before a registered library is loaded.
#include "platform/com/TrustedFile.h"

#include <QFile>

#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace com {
namespace {

QString userName(uid_t uid)
{
    if (const passwd *pw = ::getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

} // namespace

// Whoever may write the file (or owns it, and so may make it writable)
// decides what every user of this machine runs.
QString distrustReason(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    const uid_t self = ::geteuid();
    if (st.st_uid != 0 && st.st_uid != self)
        return QStringLiteral("owned by %1, neither root nor %2").arg(userName(st.st_uid), userName(self));
    if (st.st_mode & S_IWOTH)
        return QStringLiteral("writable by others (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (st.st_mode & S_IWGRP)
        return QStringLiteral("writable by its group (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return QString();
}

bool trustedForLoading(const QString &path)
{
    const QString reason = distrustReason(path);
    if (reason.isEmpty())
        return true;
    std::fprintf(stderr, "Class activation refused: %s is %s\n", QFile::encodeName(path).constData(),
                 reason.toLocal8Bit().constData());
    return false;
}

} // namespace com
