// Registry stand-in: hive files in a REGEDIT4 text form, read anew on every call.
#include "platform/Registry.h"

#include "platform/FileReplace.h"
#include "platform/HiveText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

using Value = HiveText::Value;

// The whole wait a write may spend on a hive's lock; the lock loop polls every 10 ms until this
// much time has passed.
constexpr std::chrono::milliseconds kLockWait{Registry::kLockWaitMs};

// Each flag and error is per thread, so one thread's scoped settings and last error never reach
// another's; the scoped classes below save and restore these flags.
thread_local bool t_noLockWait = false;
thread_local bool t_lockWaitOnce = false; // the first lock waited for in vain sets t_noLockWait
thread_local Registry::WriteError t_lastWriteError = Registry::WriteError::None;
thread_local std::uint32_t t_lastWriteErrorCode = 0;

// The Windows error a registry write reports for what the file system said.
std::uint32_t win32Error(int error)
{
    // Maps an errno from a failed open or file replace onto the code that lastWriteErrorCode
    // reports; any cause not listed becomes 29.
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return 112; // ERROR_DISK_FULL
    case EACCES:
    case EPERM:
    case EROFS:
        return 5; // ERROR_ACCESS_DENIED
    case ENOENT:
    case ENOTDIR:
        return 3; // ERROR_PATH_NOT_FOUND
    default:
        return 29; // ERROR_WRITE_FAULT
    }
}

bool isUtf16(const QByteArray &bytes)
{
    // Only the byte-order mark is looked at: FF FE is little-endian and FE FF big-endian UTF-16.
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// A hive saved as UTF-16 (as Windows' registry editor saves it) is read, but
// never written: our lines would be UTF-8 in the middle of it. Said once
// per file.
void refuseUtf16(const QString &file)
{
    // The set of files already warned about is shared by all threads, hence the mutex; a file is
    // added before the warning, so each file is named at most once per process.
    static std::mutex lock;
    static QStringList told;
    std::lock_guard guard(lock);
    if (told.contains(file))
        return;
    told.append(file);
    qWarning("registry: %s is UTF-16 text; it is read, but nothing is written into it", qPrintable(file));
}

QByteArray readHiveFile(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened, including one that does not exist yet, reads as no bytes
    // rather than as an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

HiveText parseHive(const QByteArray &bytes)
{
    if (!isUtf16(bytes))
        return HiveText::parse(bytes);
    // The two mark bytes are skipped before decoding, and the text is handed on as UTF-8, so
    // HiveText only ever sees UTF-8.
    const bool little = bytes.startsWith("\xFF\xFE");
    auto decode = QStringDecoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    const QString text = decode(QByteArrayView(bytes).sliced(2));
    return HiveText::parse(text.toUtf8());
}

HiveText load(const QString &file) { return parseHive(readHiveFile(file)); }

bool mayWrite(Hive which, const QString &file)
{
    // Only the machine hive is restricted; the user hive is always written by the process.
    if (which != Hive::Machine)
        return true;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return true; // a new machine hive belongs to whoever creates it
    return st.st_uid == ::geteuid();
}

bool save(Hive which, const QString &file, const HiveText &hive)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The user hive may hold values of a private nature; the machine hive is readable by all.
    const QString what = which == Hive::Machine ? QStringLiteral("machine hive") : QStringLiteral("user hive");
    QString error;
    // The machine hive is written with mode 0644 and the user hive with 0600.
    if (ReplaceFile(file, hive.bytes(), which == Hive::Machine ? 0644 : 0600, &error))
        return true;
    // The code is taken from errno as ReplaceFile left it.
    t_lastWriteErrorCode = win32Error(errno);
    qWarning("registry: the %s was not written (%s)", qPrintable(what), qPrintable(error));
    return false;
}

// Serialises read-modify-write cycles of all processes on one hive, for a
// bounded time: held() is false when the lock could not be had.
class HiveLock {
public:
    // The lock is taken on "<hive>.lock" beside the hive, not on the hive itself, so the hive file
    // can be replaced while the lock is held. The lock is released when the descriptor is closed
    // in the destructor.
    explicit HiveLock(const QString &file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        fd_ = ::open(QFile::encodeName(file + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            t_lastWriteErrorCode = win32Error(errno);
            return;
        }
        // With t_noLockWait set, the deadline is now, so a lock held elsewhere fails on the first
        // try, without sleeping.
        const auto deadline = std::chrono::steady_clock::now() + (t_noLockWait ? std::chrono::seconds(0) : kLockWait);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            // Only "would block" and an interrupted call are retried. Any other flock error gives
            // up at once with the same code as a timeout.
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                t_lastWriteErrorCode = 33; // ERROR_LOCK_VIOLATION
                // Under HiveLockWaitedOnce, one timed-out wait makes every later write on this
                // thread give up at once, until that scope ends and restores the flag.
                if (t_lockWaitOnce)
                    t_noLockWait = true;
                qWarning("registry: %s is locked by another process; the write is given up",
                         qPrintable(file));
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        held_ = true;
    }
    ~HiveLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HiveLock(const HiveLock &) = delete;
    HiveLock &operator=(const HiveLock &) = delete;

    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

template <typename Change>
bool modify(Hive which, Change change)
{
    using Error = Registry::WriteError;
    // Refused with code 5 is set first, so the early returns for a machine hive this process may
    // not write and for a UTF-16 file report it without further steps.
    t_lastWriteError = Error::Refused;
    t_lastWriteErrorCode = 5; // ERROR_ACCESS_DENIED, until known better
    const QString file = Registry::hivePath(which);
    if (!mayWrite(which, file))
        return false;
    HiveLock lock(file);
    if (!lock.held()) {
        t_lastWriteError = Error::Locked;
        return false;
    }
    // The hive is read only after the lock is held, so a change made by another process just
    // before is not lost when the file is replaced.
    const QByteArray bytes = readHiveFile(file);
    if (isUtf16(bytes)) {
        refuseUtf16(file);
        return false;
    }
    HiveText hive = HiveText::parse(bytes);
    // A change that finds no key or value keeps the error at Refused but reports code 2; removeKey
    // relies on that code.
    if (!change(hive)) {
        t_lastWriteErrorCode = 2; // ERROR_FILE_NOT_FOUND: no such key or value
        return false;
    }
    if (!save(which, file, hive)) {
        t_lastWriteError = Error::Failed;
        return false;
    }
    t_lastWriteError = Error::None;
    t_lastWriteErrorCode = 0;
    return true;
}

bool setValue(Hive which, const QString &key, const Value &value)
{
    return modify(which, [&](HiveText &hive) { return hive.setValue(key, value); });
}

} // namespace

// Per thread, so that another thread's calls still read the hive by its path.
static thread_local QString hiveReadFrom[2];

// The path in place before is saved, so nested scopes restore the outer one when they end.
HiveReadFrom::HiveReadFrom(Hive hive, const QString &file) : hive_(hive), previous_(hiveReadFrom[int(hive)])
{
    hiveReadFrom[int(hive)] = file;
}

HiveReadFrom::~HiveReadFrom() { hiveReadFrom[int(hive_)] = previous_; }

// The earlier flag is saved, so a nested scope leaves the outer scope's setting as it found it.
HiveWriteWithoutWaiting::HiveWriteWithoutWaiting() : previous_(t_noLockWait) { t_noLockWait = true; }

HiveWriteWithoutWaiting::~HiveWriteWithoutWaiting() { t_noLockWait = previous_; }

// Both flags are saved: a failed wait inside this scope may set t_noLockWait, and the destructor
// must undo that too.
HiveLockWaitedOnce::HiveLockWaitedOnce() : previousOnce_(t_lockWaitOnce), previousNoWait_(t_noLockWait)
{
    t_lockWaitOnce = true;
}

HiveLockWaitedOnce::~HiveLockWaitedOnce()
{
    t_lockWaitOnce = previousOnce_;
    t_noLockWait = previousNoWait_;
}

Registry::WriteError Registry::lastWriteError() { return t_lastWriteError; }

std::uint32_t Registry::lastWriteErrorCode() { return t_lastWriteErrorCode; }

QString Registry::hivePath(Hive hive)
{
    // Order of choice: this thread's HiveReadFrom file, then the environment variable, then the
    // default. For example, with ARDENA_USER_HIVE and XDG_CONFIG_HOME unset and home /home/a, the
    // user hive is /home/a/.config/ardena/user.reg.
    if (!hiveReadFrom[int(hive)].isEmpty())
        return hiveReadFrom[int(hive)];
    if (hive == Hive::Machine) {
        const QString env = qEnvironmentVariable("ARDENA_MACHINE_HIVE");
        return env.isEmpty() ? QStringLiteral("/var/lib/ardena/machine.reg") : env;
    }
    const QString env = qEnvironmentVariable("ARDENA_USER_HIVE");
    if (!env.isEmpty())
        return env;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + "/.config";
    return config + "/ardena/user.reg";
}

bool Registry::keyExists(Hive hive, const QString &key)
{
    return load(hivePath(hive)).hasKey(key);
}

bool Registry::createKey(Hive hive, const QString &key)
{
    return modify(hive, [&](HiveText &data) { return data.createKey(key); });
}

bool Registry::deleteKey(Hive hive, const QString &key)
{
    return modify(hive, [&](HiveText &data) { return data.deleteKey(key); });
}

bool Registry::removeKey(Hive hive, const QString &key)
{
    // The check is a read without the lock, so a missing key gives success even in a hive this
    // process may not write, and without touching the lock file.
    if (!keyExists(hive, key)) {
        t_lastWriteError = WriteError::None;
        t_lastWriteErrorCode = 0;
        return true;
    }
    // Gone meanwhile (ERROR_FILE_NOT_FOUND) is as good as removed.
    return deleteKey(hive, key) || t_lastWriteErrorCode == 2;
}

std::optional<QString> Registry::readString(Hive hive, const QString &key, const QString &name)
{
    const auto v = load(hivePath(hive)).value(key, name);
    // A value of the wrong type reads as missing, just as a missing value does.
    if (!v || v->type != Value::Type::String)
        return std::nullopt;
    return v->text;
}

std::optional<std::uint32_t> Registry::readDword(Hive hive, const QString &key, const QString &name)
{
    const auto v = load(hivePath(hive)).value(key, name);
    if (!v || v->type != Value::Type::Dword)
        return std::nullopt;
    return v->dword;
}

bool Registry::writeString(Hive hive, const QString &key, const QString &name, const QString &value)
{
    Value v;
    v.name = name;
    v.type = Value::Type::String;
    v.text = value;
    // Only the field matching the type is set; text or dword is left at its default.
    return setValue(hive, key, v);
}

bool Registry::writeDword(Hive hive, const QString &key, const QString &name, std::uint32_t value)
{
    Value v;
    v.name = name;
    v.type = Value::Type::Dword;
    v.dword = value;
    return setValue(hive, key, v);
}

bool Registry::deleteValue(Hive hive, const QString &key, const QString &name)
{
    return modify(hive, [&](HiveText &data) { return data.deleteValue(key, name); });
}

QStringList Registry::subKeys(Hive hive, const QString &key)
{
    return load(hivePath(hive)).subKeys(key);
}

QStringList Registry::valueNames(Hive hive, const QString &key)
{
    return load(hivePath(hive)).valueNames(key);
}

} // namespace platform
