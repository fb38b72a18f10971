// TestDatabase: puts the test server's databases into a known state and logs on to it.
#include "tests/support/TestDatabase.h"

#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "common/db/SqlDumpReader.h"

#include <QDir>

namespace test {
namespace {

// An unset variable and one set to an empty value both give the fallback, since qgetenv returns an
// empty array for either.
QString env(const char *name, const char *fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(v);
}

} // namespace

QString TestDatabase::host() { return env("ARDENA_TEST_DB_HOST", "127.0.50.2"); }

QString TestDatabase::rootPassword() { return env("ARDENA_TEST_ROOT_PASSWORD", "rootpw"); }

// With ARDENA_SOURCE_DIR unset the result is the relative path "./sql", resolved against the
// current working directory.
QString TestDatabase::sqlDir() { return env("ARDENA_SOURCE_DIR", ".") + QStringLiteral("/sql"); }

// Statements run one at a time, in file order, on the caller's connection, and nothing is rolled
// back, so a failure leaves in place whatever the earlier statements did.
void TestDatabase::import(db::Connection &connection, const QString &path) {
    db::SqlDumpReader dump(path);
    // A dump that cannot be opened is reported as NotOpen before any statement is executed.
    if (!dump.IsOpen())
        throw db::Error(db::NotOpen, QStringLiteral("Cannot read %1").arg(path));
    QByteArray statement;
    while (dump.Next(statement)) {
        try {
            connection.Execute(QString::fromUtf8(statement));
        } catch (const db::Error &e) {
            // The rethrown error keeps the server's error number and errno. Its text names the
            // dump's file, the number of lines read so far and at most the first 200 bytes of the
            // refused statement.
            throw db::Error(e.number(),
                            QStringLiteral("%1, line %2: %3 in: %4")
                                .arg(QDir(path).dirName())
                                .arg(dump.LinesRead())
                                .arg(e.description(), QString::fromUtf8(statement.left(200))),
                            e.serverErrno());
        }
    }
}

// This form takes the server, the root password and the sql folder from the environment.
void TestDatabase::reset(Dump dump) { reset(dump, host(), rootPassword(), sqlDir()); }

namespace {

// Holds the record of the last full import, outside the three databases that reset drops, so the
// record survives them.
const QString kStateDb = QStringLiteral("ardena_test_state");

// Fingerprint of the three databases' tables and columns, to see whether a
// test changed the schema since the last import.
QString schemaPrint(db::Connection &root) {
    // One MD5 over each column's schema, table, name, type, nullability, default ('-' for NULL)
    // and extra, in a fixed order, so an added, dropped or altered column changes the print.
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT MD5(GROUP_CONCAT(CONCAT_WS(' ', TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, "
                           "IS_NULLABLE, IFNULL(COLUMN_DEFAULT, '-'), EXTRA) ORDER BY TABLE_SCHEMA, TABLE_NAME, "
                           "ORDINAL_POSITION)) AS p FROM information_schema.COLUMNS "
                           "WHERE TABLE_SCHEMA IN ('ardena_master', 'ardena_user', 'ardena_client')"),
            root);
    return rs.Fields(QStringLiteral("p")).Value();
}

// An empty string means no earlier import is on record: any error, including a missing state
// database or table, gives it.
QString lastImport(db::Connection &root) {
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT `what` FROM `%1`.`last_import`").arg(kStateDb), root);
        return rs.Fields(QStringLiteral("what")).Value();
    } catch (const db::Error &) {
        return QString();
    }
}

// Rows only: empties every table and runs the dump's USE and INSERT
// statements again; the accounts get their passwords back.
void reloadRows(db::Connection &root, const QString &dumpPath, const QString &usersPath) {
    // Every table of the three databases is emptied, whatever the dump holds, before any row is
    // inserted.
    db::Recordset tables;
    tables.Open(QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES "
                               "WHERE TABLE_SCHEMA IN ('ardena_master', 'ardena_user', 'ardena_client')"),
                root);
    for (; !tables.Eof(); tables.MoveNext())
        root.Execute(QStringLiteral("DELETE FROM `%1`.`%2`")
                         .arg(tables.Fields(QStringLiteral("TABLE_SCHEMA")).Value(),
                              tables.Fields(QStringLiteral("TABLE_NAME")).Value()));
    // Only statements starting with "USE " or "INSERT " run again, so the dump's CREATE and DROP
    // statements are skipped. USE is kept so that each INSERT lands in the database the dump
    // meant.
    db::SqlDumpReader dump(dumpPath);
    QByteArray statement;
    while (dump.Next(statement))
        if (statement.startsWith("USE ") || statement.startsWith("INSERT "))
            root.Execute(QString::fromUtf8(statement));
    db::SqlDumpReader users(usersPath);
    // Each CREATE USER statement is run as ALTER USER, which sets the existing account's password
    // without dropping the account, so grants are kept. A missing account makes it throw, and
    // reset catches that.
    while (users.Next(statement))
        if (statement.startsWith("CREATE USER "))
            root.Execute(QString::fromUtf8(statement).replace(QStringLiteral("CREATE USER"), QStringLiteral("ALTER USER")));
}

} // namespace

// Logs on to the mysql database, so this works even when none of the three application databases
// exists.
void TestDatabase::reset(Dump dump, const QString &host, const QString &rootPassword, const QString &sqlDir) {
    db::Connection root;
    root.Open(host, QStringLiteral("root"), rootPassword, QStringLiteral("mysql"));
    // Dropping and creating databases may take a while on a busy machine.
    root.SetStatementLimit(db::Connection::LongStatementLimitMs);
    // Dump::Demo picks ardena_dump_demo.sql, and any other value picks ardena_dump_empty.sql.
    const QString dumpPath = sqlDir + (dump == Dump::Demo ? QStringLiteral("/ardena_dump_demo.sql")
                                                          : QStringLiteral("/ardena_dump_empty.sql"));
    const QString usersPath = sqlDir + QStringLiteral("/ardena_users.sql");
    // Creating tables is slow; when the schema is as the same dump left it,
    // loading the rows again gives the same state.
    const QString what = QStringLiteral("%1 %2").arg(dumpPath, schemaPrint(root));
    // The key joins the dump's path with the current print, so a different dump or a schema a test
    // altered forces a full import. For example, after a Demo import, reset(Empty) has a different
    // path and takes the slow way.
    if (lastImport(root) == what) {
        try {
            // Any db::Error while reloading falls through to the full import, which drops
            // everything first, so a half-done reload is overwritten.
            reloadRows(root, dumpPath, usersPath);
            return;
        } catch (const db::Error &) {
            // An account or table went missing: import it all.
        }
    }
    for (const char *name : {"ardena_master", "ardena_user", "ardena_client"})
        root.Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(QLatin1String(name)));
    // Both accounts are dropped so that the CREATE USER statements of ardena_users.sql find no
    // existing account.
    root.Execute(QStringLiteral("DROP USER IF EXISTS 'ardena_user'@'%', 'ardena_master'@'%'"));
    import(root, dumpPath);
    import(root, usersPath);
    // These steps are reached only when both imports succeeded. A throw from import leaves the
    // state table as it was.
    root.Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(kStateDb));
    root.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1`.`last_import` (`what` varchar(2000) NOT NULL)").arg(kStateDb));
    root.Execute(QStringLiteral("DELETE FROM `%1`.`last_import`").arg(kStateDb));
    // The print is taken again rather than reusing the one in what, because the drop and import
    // changed the schema. This is the value the next reset compares against.
    root.Execute(QStringLiteral("INSERT INTO `%1`.`last_import` VALUES (?)").arg(kStateDb),
                 {QStringLiteral("%1 %2").arg(dumpPath, schemaPrint(root))});
}

void TestDatabase::connectRoot(db::Connection &c, const QString &database) {
    c.Open(host(), QStringLiteral("root"), rootPassword(), database);
}

void TestDatabase::connectUser(db::Connection &c, const QString &database) {
    c.Open(host(), QStringLiteral("ardena_user"), userPassword(), database);
}

void TestDatabase::connectMaster(db::Connection &c, const QString &database) {
    c.Open(host(), QStringLiteral("ardena_master"), masterPassword(), database);
}

// Opens a new root connection for each call and returns the first field of the current row after
// Open, or an empty string when the result has no columns.
QString TestDatabase::scalar(const QString &sql, const db::Params &params) {
    db::Connection root;
    connectRoot(root);
    db::Recordset rs;
    rs.Open(sql, root, params);
    const QStringList names = rs.FieldNames();
    return names.isEmpty() ? QString() : rs.Fields(names.front()).Value();
}

} // namespace test
