// SchemaLock: the server-wide lock a desk holds while it brings the schema up to date.
#pragma once

#include "common/db/Connection.h"

#include <QString>

// A named server lock (GET_LOCK) on a connection of its own, so that it
// holds while the desk's connection logs off and on as root and master.
// Two desks unlocking at once run the upgrade one after the other; the
// second then finds the steps done. The server drops the lock when the
// desk ends, however it ends.
class SchemaLock {
public:
    static constexpr const char *Name = "ardena.schema_upgrade";

    // Logs on with the given account and waits up to waitSeconds for the
    // lock. Throws db::Error when the logon fails or the lock stays taken.
    SchemaLock(const QString &host, const QString &user, const QString &password, int waitSeconds = 120);
    ~SchemaLock();
    SchemaLock(const SchemaLock &) = delete;
    SchemaLock &operator=(const SchemaLock &) = delete;

private:
    db::Connection connection_;
};
