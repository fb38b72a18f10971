// SummaryFile: writing the summary export in place, every write and the close checked.
#include "desk/reports/SummaryFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// 0, or the errno of the first write that failed.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

// A regular file's data on disk: some file systems tell of a full disk
// only here. Devices and pipes have nothing to sync.
int syncRegular(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (S_ISREG(st.st_mode) && ::fsync(fd) != 0)
        return errno;
    return 0;
}

} // namespace

SummaryFileResult WriteSummaryFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    bool made = true;
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    if (fd < 0)
        return {SummaryFileResult::OpenFailed, false, systemReason(errno)};

    int error = writeAll(fd, bytes);
    if (!error)
        error = syncRegular(fd);
    if (::close(fd) != 0 && !error && errno != EINTR)
        error = errno;
    if (!error)
        return {};
    const bool removed = made && ::unlink(name.constData()) == 0;
    return {SummaryFileResult::WriteFailed, removed, systemReason(error)};
}
