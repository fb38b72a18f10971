// SummaryFile: writing the summary export as it is made, every write and the close checked.
#include "desk/reports/SummaryFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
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

SummaryFile::~SummaryFile() { Discard(); }

SummaryFileResult SummaryFile::Open(const QString &path)
{
    name_ = QFile::encodeName(path);
    mode_ = Mode::New;
    fd_ = ::open(name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        struct stat made {};
        ::fstat(fd_, &made);
        madeDevice_ = made.st_dev;
        madeInode_ = made.st_ino;
        gatherNew();
        return {};
    }
    if (errno != EEXIST)
        return {SummaryFileResult::OpenFailed, false, false, systemReason(errno)};
    // Opened for writing only to learn that the export may replace it.
    const int existing = ::open(name_.constData(), O_WRONLY | O_CLOEXEC);
    if (existing < 0)
        return {SummaryFileResult::OpenFailed, false, false, systemReason(errno)};
    struct stat st {};
    if (::fstat(existing, &st) == 0 && S_ISREG(st.st_mode))
        return gatherBeside(existing, st);
    // A device or pipe: written as it comes.
    mode_ = Mode::InPlace;
    fd_ = existing;
    return {};
}

void SummaryFile::gatherNew()
{
    // The name stays empty until the summary is complete: a desk killed
    // meanwhile leaves no file under it that looks like a summary.
    QByteArray spare = name_ + ".partial-XXXXXX";
    const int gathered = ::mkostemp(spare.data(), O_CLOEXEC);
    struct stat st {};
    if (gathered >= 0 && ::fstat(fd_, &st) == 0 && ::fchmod(gathered, st.st_mode & 07777) == 0) {
        ::close(fd_);
        fd_ = gathered;
        target_ = name_;
        spareName_ = spare;
        return;
    }
    // No file beside it (a name too long for the suffix): written in place.
    if (gathered >= 0) {
        ::unlink(spare.constData());
        ::close(gathered);
    }
}

SummaryFileResult SummaryFile::gatherBeside(int existing, const struct stat &st)
{
    char *real = ::realpath(name_.constData(), nullptr);
    target_ = real ? QByteArray(real) : name_;
    std::free(real);
    QByteArray spare = target_ + ".partial-XXXXXX";
    fd_ = ::mkostemp(spare.data(), O_CLOEXEC);
    // The new file takes the old one's place only as the same file to
    // everyone else: same owner, same mode, and no second name that would
    // still show the old summary.
    if (fd_ >= 0 && st.st_nlink == 1 && ::fchown(fd_, st.st_uid, st.st_gid) == 0
        && ::fchmod(fd_, st.st_mode & 07777) == 0) {
        ::close(existing);
        mode_ = Mode::Replace;
        spareName_ = spare;
        return {};
    }
    if (fd_ < 0) {
        spare = QFile::encodeName(QDir::tempPath()) + "/ardena-summary-XXXXXX";
        fd_ = ::mkostemp(spare.data(), O_CLOEXEC);
    }
    if (fd_ < 0) {
        const int error = errno;
        ::close(existing);
        return {SummaryFileResult::OpenFailed, false, false, systemReason(error)};
    }
    mode_ = Mode::Overwrite;
    targetFd_ = existing;
    spareName_ = spare;
    return {};
}

int SummaryFile::overwriteTarget()
{
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (size < 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
        return errno;
    // The room first: without it the old summary stays as it was.
    if (size > 0 && ::fallocate(targetFd_, FALLOC_FL_KEEP_SIZE, 0, size) != 0)
        return errno;
    targetTouched_ = true;
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd_, block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        if (const int error = writeAll(targetFd_, block.left(got)))
            return error;
    }
    if (::ftruncate(targetFd_, size) != 0)
        return errno;
    return syncRegular(targetFd_);
}

void SummaryFile::dropSpare()
{
    if (!spareName_.isEmpty())
        ::unlink(spareName_.constData());
    spareName_.clear();
    if (targetFd_ >= 0)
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
    if (!error && mode_ == Mode::Overwrite) {
        error = overwriteTarget();
        if (::close(targetFd_) != 0 && !error && errno != EINTR)
            error = errno;
        targetFd_ = -1;
    }
    if (::close(fd_) != 0 && !error && errno != EINTR)
        error = errno;
    fd_ = -1;
    const bool gathered = mode_ != Mode::Overwrite && !spareName_.isEmpty();
    if (!error && gathered && ::rename(spareName_.constData(), target_.constData()) != 0)
        error = errno;
    if (error)
        return fail(error);
    if (gathered)
        spareName_.clear(); // it is the summary now
    dropSpare();
    return {};
}

// The file the export made under the name goes again, unless another
// program has put a file of its own there meanwhile (another desk's summary
// of the same name): that one stays. True when the export's file is gone.
bool SummaryFile::removeMadeFile()
{
    struct stat now {};
    if (::lstat(name_.constData(), &now) != 0 || now.st_dev != madeDevice_ || now.st_ino != madeInode_)
        return true;
    return ::unlink(name_.constData()) == 0;
}

SummaryFileResult SummaryFile::fail(int error)
{
    const bool existed = mode_ == Mode::Replace || mode_ == Mode::Overwrite;
    dropSpare();
    const bool removed = mode_ == Mode::New && removeMadeFile();
    return {SummaryFileResult::WriteFailed, removed, existed && !targetTouched_, systemReason(error)};
}

void SummaryFile::Discard()
{
    buffer_.clear();
    if (fd_ < 0)
        return;
    if (mode_ == Mode::New)
        removeMadeFile();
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
