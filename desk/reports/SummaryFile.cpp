// SummaryFile: writing the summary export as it is made, every write and the close checked.
#include "desk/reports/SummaryFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype blockSize = 64 * 1024;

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

SummaryFile::~SummaryFile()
{
    dropSpare();
    if (fd_ >= 0)
        ::close(fd_);
}

SummaryFileResult SummaryFile::Open(const QString &path)
{
    name_ = QFile::encodeName(path);
    made_ = true;
    fd_ = ::open(name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno == EEXIST) {
        made_ = false;
        fd_ = ::open(name_.constData(), O_WRONLY | O_CLOEXEC);
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
            // The summary is gathered beside the file and copied in only at
            // the end, so that a cancel or a failure leaves the older one.
            // Where no file can be made beside it, it is written in place.
            QByteArray spare = name_ + ".partial-XXXXXX";
            const int gathered = ::mkostemp(spare.data(), O_CLOEXEC);
            if (gathered >= 0) {
                targetFd_ = fd_;
                fd_ = gathered;
                spareName_ = spare;
            }
        }
        if (fd_ >= 0 && targetFd_ < 0 && ::ftruncate(fd_, 0) != 0) {
            // A device or pipe: written as it comes.
        }
    }
    if (fd_ < 0)
        return {SummaryFileResult::OpenFailed, false, systemReason(errno)};
    return {};
}

int SummaryFile::copyIntoTarget()
{
    if (::lseek(fd_, 0, SEEK_SET) != 0 || ::ftruncate(targetFd_, 0) != 0)
        return errno;
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd_, block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return syncRegular(targetFd_);
        if (const int error = writeAll(targetFd_, block.left(got)))
            return error;
    }
}

void SummaryFile::dropSpare()
{
    if (targetFd_ < 0)
        return;
    ::unlink(spareName_.constData());
    ::close(targetFd_);
    targetFd_ = -1;
}

void SummaryFile::Write(const QString &text) { WriteBytes(QByteArray(encoder_(text))); }

void SummaryFile::WriteUtf8(QByteArrayView utf8)
{
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return Write(QString::fromUtf8(utf8));
    WriteBytes(utf8);
}

void SummaryFile::WriteBytes(QByteArrayView bytes)
{
    buffer_.append(bytes);
    if (buffer_.size() >= blockSize)
        flush();
}

void SummaryFile::flush()
{
    if (fd_ >= 0 && !error_)
        error_ = writeAll(fd_, buffer_);
    buffer_.clear();
}

SummaryFileResult SummaryFile::Finish()
{
    flush();
    int error = error_;
    if (!error)
        error = syncRegular(fd_);
    if (!error && targetFd_ >= 0) {
        error = copyIntoTarget();
        if (::close(targetFd_) != 0 && !error && errno != EINTR)
            error = errno;
        targetFd_ = -1;
        ::unlink(spareName_.constData());
    }
    if (::close(fd_) != 0 && !error && errno != EINTR)
        error = errno;
    fd_ = -1;
    return error ? fail(error) : SummaryFileResult{};
}

SummaryFileResult SummaryFile::fail(int error)
{
    dropSpare();
    const bool removed = made_ && ::unlink(name_.constData()) == 0;
    return {SummaryFileResult::WriteFailed, removed, systemReason(error)};
}

void SummaryFile::Discard()
{
    buffer_.clear();
    if (fd_ < 0)
        return;
    if (made_)
        ::unlink(name_.constData());
    dropSpare();
    ::close(fd_);
    fd_ = -1;
}

SummaryFileResult WriteSummaryFile(const QString &path, const QByteArray &bytes)
{
    SummaryFile file;
    const SummaryFileResult opened = file.Open(path);
    if (opened.kind != SummaryFileResult::Written)
        return opened;
    file.WriteBytes(bytes);
    return file.Finish();
}
