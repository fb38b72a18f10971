// A process that takes an exclusive flock on a file and then stops, as a
// program stopped (or hung) in the middle of its write would leave it.
#pragma once

#include <QByteArray>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class StoppedLockHolder {
public:
    explicit StoppedLockHolder(const QByteArray &lockFile)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            ::raise(SIGSTOP);
            ::_exit(0);
        }
        int status = 0;
        stopped_ = pid_ > 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    ~StoppedLockHolder() { release(); }
    StoppedLockHolder(const StoppedLockHolder &) = delete;
    StoppedLockHolder &operator=(const StoppedLockHolder &) = delete;

    // True once the child holds the lock and has stopped.
    bool holding() const { return stopped_; }
    // Ends the child, which gives the lock back; safe from another thread, once.
    void release()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    bool stopped_ = false;
};

} // namespace testsupport
