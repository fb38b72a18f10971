// The owner and mode checks of a file and its folders before it is read or loaded.
#include "platform/com/TrustedFile.h"

#include "platform/UserName.h"

#include <QFile>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace com {
namespace {

void (*trustCheckHook)(const QString &) = nullptr;

QString userName(uid_t uid) { return AccountName(uid).value_or(QString::number(uid)); }

QString modeText(mode_t mode) { return QStringLiteral("(mode %1)").arg(mode & 07777, 4, 8, QLatin1Char('0')); }

// Whoever owns a file or folder may make it writable; whoever may write it decides its contents.
QString ownerReason(const struct stat &st)
{
    const uid_t self = ::geteuid();
    if (st.st_uid != 0 && st.st_uid != self)
        return QStringLiteral("owned by %1, neither root nor %2").arg(userName(st.st_uid), userName(self));
    return QString();
}

QString fileReason(const struct stat &st)
{
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("not a plain file");
    if (QString owner = ownerReason(st); !owner.isEmpty())
        return owner;
    if (st.st_mode & S_IWOTH)
        return "writable by others " + modeText(st.st_mode);
    if (st.st_mode & S_IWGRP)
        return "writable by its group " + modeText(st.st_mode);
    return QString();
}

// A folder writable by others lets them rename another file into the file's
// place, unless it is root's and sticky: then only the file's owner may.
QString folderReason(const struct stat &st)
{
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("not a folder");
    if (QString owner = ownerReason(st); !owner.isEmpty())
        return owner;
    const bool stickyOfRoot = (st.st_mode & S_ISVTX) && st.st_uid == 0;
    if ((st.st_mode & S_IWOTH) && !stickyOfRoot)
        return "writable by others " + modeText(st.st_mode);
    if ((st.st_mode & S_IWGRP) && !stickyOfRoot)
        return "writable by its group " + modeText(st.st_mode);
    return QString();
}

// The reason against the first folder above 'file' (resolved, absolute) that fails.
QString foldersReason(const QByteArray &file)
{
    for (qsizetype cut = file.lastIndexOf('/'); cut >= 0; cut = file.lastIndexOf('/', cut - 1)) {
        const QByteArray folder = cut == 0 ? QByteArray("/") : file.left(cut);
        struct stat st {};
        if (::lstat(folder.constData(), &st) != 0)
            return QStringLiteral("in %1, which cannot be examined").arg(QFile::decodeName(folder));
        if (QString reason = folderReason(st); !reason.isEmpty())
            return QStringLiteral("in %1, which is %2").arg(QFile::decodeName(folder), reason);
        if (cut == 0)
            break;
    }
    return QString();
}

void refuse(const QString &path, const QString &reason)
{
    std::fprintf(stderr, "Class activation refused: %s is %s\n", QFile::encodeName(path).constData(),
                 reason.toLocal8Bit().constData());

}

} // namespace

TrustedFile TrustedFile::open(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    char resolved[PATH_MAX];
    if (name.isEmpty() || !::realpath(name.constData(), resolved))
        return TrustedFile(-1, QString()); // missing: the caller finds nothing there
    const QByteArray file(resolved);
    const QString shown = QFile::decodeName(file);
    if (const QString reason = foldersReason(file); !reason.isEmpty()) {
        refuse(shown, reason);
        return TrustedFile(-1, QString());
    }
    struct stat byPath {};
    if (::lstat(file.constData(), &byPath) != 0)
        return TrustedFile(-1, QString());
    if (const QString reason = fileReason(byPath); !reason.isEmpty()) {
        refuse(shown, reason);
        return TrustedFile(-1, QString());
    }
    if (trustCheckHook)
        trustCheckHook(shown);
    // Opened once, without following a link put in its place since.
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat opened {};
    const bool same = fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == byPath.st_dev &&
                      opened.st_ino == byPath.st_ino;
    // The same file may still have been given away or opened to others meanwhile.
    const QString reason = same ? fileReason(opened) : QStringLiteral("no longer the file that was checked");
    if (!reason.isEmpty()) {
        if (fd >= 0)
            ::close(fd);
        refuse(shown, reason);
        return TrustedFile(-1, QString());
    }
    return TrustedFile(fd, shown);
}

TrustedFile::~TrustedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString TrustedFile::descriptorPath() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

int TrustedFile::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void setTrustCheckHook(void (*hook)(const QString &)) { trustCheckHook = hook; }

} // namespace com
