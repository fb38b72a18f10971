// Registry stand-in: a machine and a user hive, each one text file of keys and values.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace platform {

// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
enum class Hive { Machine, User };

// Key paths use "\" between parts ("Software\\Orvex\\TAPI Server") and
// compare without regard to case, as value names do; blanks around a part
// and empty parts do not count (HiveText::normalise). Each call reads the
// hive file anew and a write replaces it atomically, so two processes see
// each other's values; a write changes only the lines of what it writes and
// keeps every other line of the file as it was (HiveText). A write that
// cannot be done (a full disk, the hive's lock held by another process for
// more than a few seconds) leaves the file as it was and returns false;
// reads never wait. A value that does not parse reads as missing. The
// machine hive is written only by the owner of its file (or by anyone when
// it does not exist yet and its folder is writable); writes by others are
// refused. A hive file saved as UTF-16 (it begins FF FE or FE FF) is read
// as well, but never written: each write to it is refused, and the first
// one says so on the error output, naming the file.
//
// Hive files: $ARDENA_MACHINE_HIVE, default /var/lib/ardena/machine.reg;
// $ARDENA_USER_HIVE, default $XDG_CONFIG_HOME (~/.config) + /ardena/user.reg.
class Registry {
public:
    // A writer holds a hive's lock for a few milliseconds; one that holds it
    // longer is stopped or hung, and a write gives up after this wait.
    static constexpr int kLockWaitMs = 5000;

    static QString hivePath(Hive hive);

    // Why this thread's last write failed (None after one that succeeded).
    enum class WriteError { None, Refused, Locked, Failed };
    static WriteError lastWriteError();
    // The same as a Windows error code, the cause as the file system gave it:
    // ERROR_DISK_FULL (112) for a full disk, ERROR_ACCESS_DENIED (5) for a
    // hive it may not write, ERROR_LOCK_VIOLATION (33) for a lock held too
    // long; 0 after a write that succeeded.
    static std::uint32_t lastWriteErrorCode();

    static bool keyExists(Hive hive, const QString &key);
    // Creates the key and its parents; false when the hive cannot be written
    // or the path holds a line break (as writes of values to such a key are).
    static bool createKey(Hive hive, const QString &key);
    // Removes the key with its subkeys and values.
    static bool deleteKey(Hive hive, const QString &key);
    // The same, where a key that is not there is no failure (also in a hive
    // this process may not write).
    static bool removeKey(Hive hive, const QString &key);

    static std::optional<QString> readString(Hive hive, const QString &key, const QString &name);
    static std::optional<std::uint32_t> readDword(Hive hive, const QString &key, const QString &name);
    // Writing creates the key as needed; a value keeps the type last written.
    static bool writeString(Hive hive, const QString &key, const QString &name, const QString &value);
    static bool writeDword(Hive hive, const QString &key, const QString &name, std::uint32_t value);
    static bool deleteValue(Hive hive, const QString &key, const QString &name);

    // Names of the direct subkeys and of the values of a key, in the order written.
    static QStringList subKeys(Hive hive, const QString &key);
    static QStringList valueNames(Hive hive, const QString &key);
};

// While it lives, this thread reads 'hive' from 'file' instead of its path:
// a hive that the caller opened and checked (class activation), read only.
class HiveReadFrom {
public:
    HiveReadFrom(Hive hive, const QString &file);
    ~HiveReadFrom();
    HiveReadFrom(const HiveReadFrom &) = delete;
    HiveReadFrom &operator=(const HiveReadFrom &) = delete;

private:
    Hive hive_;
    QString previous_;
};

// While it lives, this thread's writes do not wait for a hive's lock that
// another process holds: they give up at once (WriteError::Locked).
class HiveWriteWithoutWaiting {
public:
    HiveWriteWithoutWaiting();
    ~HiveWriteWithoutWaiting();
    HiveWriteWithoutWaiting(const HiveWriteWithoutWaiting &) = delete;
    HiveWriteWithoutWaiting &operator=(const HiveWriteWithoutWaiting &) = delete;

private:
    bool previous_;
};

// While it lives, this thread's writes wait for a hive's lock that another
// process holds until one of them has waited for it in vain; from then on
// they give up at once, so that a run of writes costs one wait, not one each.
class HiveLockWaitedOnce {
public:
    HiveLockWaitedOnce();
    ~HiveLockWaitedOnce();
    HiveLockWaitedOnce(const HiveLockWaitedOnce &) = delete;
    HiveLockWaitedOnce &operator=(const HiveLockWaitedOnce &) = delete;

private:
    bool previousOnce_;
    bool previousNoWait_;
};

} // namespace platform
