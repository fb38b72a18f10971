// A full file system for one test: a 64 KiB tmpfs in a mount namespace of the
// calling thread's own, filled to its last byte once the test's files are in.
// Needs the right to mount (root); ready() says whether it was had.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class FullDisk {
public:
    FullDisk()
    {
        const QByteArray mountPoint = QFile::encodeName(dir_.path());
        mounted_ = dir_.isValid() && ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    }
    ~FullDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool ready() const { return mounted_; }
    QString path(const QString &name) const { return dir_.filePath(name); }

    // Writes a file of the test while there is still room.
    bool put(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    }
    QByteArray contents(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    // Takes every byte left, as dd if=/dev/zero would; true once a write met ENOSPC.
    bool fill() const
    {
        const int fd = ::open(QFile::encodeName(path(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, '\0');
        bool full = false;
        for (int i = 0; i < 1000 && !full; ++i) { // 64 KiB take 16 blocks
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            full = n < block.size();
        }
        // The last pages: byte by byte.
        while (full && ::write(fd, "", 1) == 1) {
        }
        ::close(fd);
        return full;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace testsupport
