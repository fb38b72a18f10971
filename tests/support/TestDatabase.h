// TestDatabase: puts the test server's databases into a known state and logs on to it.
#pragma once

#include "common/db/Connection.h"

#include <QString>
#include <QStringList>

namespace test {

enum class Dump { Empty, Demo };

// The private MariaDB of the 'db' fixture, found through the environment
// (ARDENA_TEST_DB_HOST, ARDENA_TEST_ROOT_PASSWORD, ARDENA_SOURCE_DIR).
class TestDatabase {
public:
    static QString host();
    static QString rootPassword();
    static QString sqlDir(); // the repository's sql/
    // Password the dumps give ardena_master, and ardena_user's.
    static QString masterPassword() { return QStringLiteral("master"); }
    static QString userPassword() { return QStringLiteral("kelb"); }

    // Drops the three databases and both accounts, then imports the dump and
    // ardena_users.sql as root, the way the first-run set-up reads them. When
    // the schema is still as that dump made it, only the rows are loaded again
    // and the accounts get their passwords back (fast; grants are kept).
    static void reset(Dump dump = Dump::Demo);
    static void reset(Dump dump, const QString &host, const QString &rootPassword, const QString &sqlDir);

    // Runs every statement of the dump; throws db::Error naming the first
    // statement the server refused (the set-up itself would skip it).
    static void import(db::Connection &connection, const QString &path);

    static void connectRoot(db::Connection &c, const QString &database = QString());
    static void connectUser(db::Connection &c, const QString &database = QStringLiteral("ardena_master"));
    static void connectMaster(db::Connection &c, const QString &database = QString());

    // A single value of a query as root (for checks).
    static QString scalar(const QString &sql, const db::Params &params = {});
};

} // namespace test
