// Replacing a file whole: a temporary file beside it takes its place only when complete.
#include "platform/FileReplace.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Keeps errno for the caller, who may need the cause as a number.
bool fail(QString *error, const QString &what)
{
    const int cause = errno;
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(cause));
    errno = cause;
    return false;
}

bool writeAll(int fd, QByteArrayView contents)
{
    const char *p = contents.data();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // ENOSPC, EDQUOT, EIO ...: the caller removes the temporary file
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool ReplaceFile(const QString &path, QByteArrayView contents, mode_t mode, QString *error)
{
    // Link by link, so that a link to a file not made yet stays a link too.
    QString target = path;
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    // A file made read-only stays unwritten, as an in-place write would fail.
    if (::access(QFile::encodeName(target).constData(), W_OK) != 0 && errno != ENOENT)
        return fail(error, QStringLiteral("cannot write ") + target);
    QByteArray temp = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fail(error, QStringLiteral("cannot create a file beside ") + target);
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0 && ok)
        ok = false;
    else if (!ok)
        errno = writeErrno;
    if (ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    const int cause = errno;
    ::unlink(temp.constData());
    errno = cause;
    return fail(error, QStringLiteral("cannot write ") + target);
}

} // namespace platform
