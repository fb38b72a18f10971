// Which files may decide the code a program loads: the machine hive and the libraries it names.
#pragma once

#include <QString>

namespace com {

// A file opened for reading or loading once it passed the checks: it and
// every folder above it are owned by root or by the running user, and none
// is writable by others (a folder may be, when it is root's and sticky, as
// /tmp is). The path is resolved first (a version link is fine); the open
// file is checked again and must be the one checked by path. Whoever could
// write the file or a folder above it would decide what every user runs.
class TrustedFile {
public:
    // A refused file writes one line naming it and the reason to stderr; a
    // missing one writes nothing. Either way the result is not open.
    static TrustedFile open(const QString &path);

    TrustedFile(TrustedFile &&other) noexcept : fd_(other.fd_), resolved_(other.resolved_) { other.fd_ = -1; }
    TrustedFile(const TrustedFile &) = delete;
    TrustedFile &operator=(const TrustedFile &) = delete;
    ~TrustedFile();

    bool isOpen() const { return fd_ >= 0; }
    // The file's own path after resolving links.
    const QString &resolvedPath() const { return resolved_; }
    // A name that opens exactly this open file (not whatever the path names now).
    QString descriptorPath() const;
    // Hands the descriptor over: it stays open for the caller.
    int release();

private:
    TrustedFile(int fd, QString resolved) : fd_(fd), resolved_(std::move(resolved)) {}
    int fd_ = -1;
    QString resolved_;
};

// For tests: runs after the checks by path, just before the file is opened.
void setTrustCheckHook(void (*hook)(const QString &resolvedPath));

} // namespace com
