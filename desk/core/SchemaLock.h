// SchemaLock: the server-wide lock a desk holds while it brings the schema up to date.
#pragma once

#include "common/db/Connection.h"

#include <QString>
#include <functional>

// A named server lock (GET_LOCK) on a connection of its own, so that it
// holds while the desk's connection logs off and on as root and master.
// Two desks unlocking at once run the upgrade one after the other; the
// second then finds the steps done. The server drops the lock when the
// desk ends, however it ends.
class SchemaLock {
public:
    static constexpr const char *Name = "ardena.schema_upgrade";
    // How often a desk that waits asks for the lock again.
    static constexpr int RetryMs = 250;

    // Called with true when the lock turns out to be taken by another desk,
    // and with false when the wait is over (got or given up).
    using Waiting = std::function<void(bool)>;

    // Logs on with the given account and takes the lock, waiting up to
    // waitSeconds for it. The wait asks again every RetryMs and processes
    // events in between, so the window keeps painting and answering.
    // Throws db::Error when the logon fails or the lock stays taken.
    SchemaLock(const QString &host, const QString &user, const QString &password, int waitSeconds = 120,
               const Waiting &waiting = {});
    ~SchemaLock();
    SchemaLock(const SchemaLock &) = delete;
    SchemaLock &operator=(const SchemaLock &) = delete;

private:
    bool tryLock();

    db::Connection connection_;
};
