// SetupImport: the first-run set-up's host check and its import of the SQL dumps as root.
#include "desk/core/SetupImport.h"

#include "common/IniFile.h"
#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "common/db/SqlDumpReader.h"
#include "desk/core/MasterUnlock.h"
#include "desk/core/modDeklaration.h"

#include <QFileInfo>

namespace {
const QString crlf = QStringLiteral("\r\n");

QString unknownError(const QString &errorText) {
    return QStringLiteral("An unknown error occured while connecting to the MySQL server!") + crlf +
           QStringLiteral("Below you can find more information about the error message") + crlf + crlf + errorText;
}
} // namespace

namespace {
QString settingsFile() { return iniFilePath.isEmpty() ? IniFilePath() : iniFilePath; }
} // namespace

// Writes the lowered host under ardena/SQLServer and returns an empty string on success, or the
// box text when the write fails. sqlServerHost is set only after the write succeeded, so the
// global never names a host the file does not hold.
QString SetupImport::storeHost(const QString &host) {
    CreateIniFolder();
    if (!WriteIniValue(settingsFile(), QStringLiteral("ardena"), QStringLiteral("SQLServer"), host.toLower()))
        return IniFileWriteFailedMessage(settingsFile(), {host.toLower()});
    sqlServerHost = host.toLower();
    return QString();
}

// Only ConnectFailed errors are sorted by the MySQL client code: 2005 is an unknown host, 2002 and
// 2003 mean nothing listens there, and 1045 (access denied) is taken to mean the desk account does
// not exist yet. Any other code or error number is OtherError.
SetupImport::CheckResult SetupImport::Classify(const db::Error &error) {
    if (error.number() != db::ConnectFailed) return CheckResult::OtherError;
    switch (error.serverErrno()) {
    case 2005: return CheckResult::HostNotFound;
    case 2002: // a refused TCP connection
    case 2003: return CheckResult::NoServer;
    case 1045: return CheckResult::NotInitialized;
    default: return CheckResult::OtherError;
    }
}

namespace {
// The logon every desk makes; closed again at once. Throws db::Error.
void logOnAsDesk(const QString &host) {
    // Uses the shared dbConnection with the desk account, on MySQL's default port. It is closed at
    // once because the check only needs to know the logon works.
    dbConnection.Open(host, QStringLiteral("ardena_user"), MasterUnlock::UserAccountPassword(),
                      QStringLiteral("ardena_master"), 3306);
    dbConnection.Close();
}
} // namespace

// The steps run in a fixed order: refuse what the file cannot hold, then log on, then store. A
// host is therefore written only after a desk logon to it succeeded, and a failed logon leaves the
// stored host unchanged.
SetupImport::Check SetupImport::CheckHost(const QString &host) {
    // Typed text the file cannot carry is refused before anything is tried.
    const QString refused = IniFileCannotStore(settingsFile(), {host.toLower()});
    if (!refused.isEmpty())
        return {CheckResult::NotStored, IniFileCannotStoreMessage(settingsFile(), refused)};
    try {
        logOnAsDesk(host);
    } catch (const db::Error &e) {
        // The driver's description is kept so that CheckMessage can show it for OtherError.
        return {Classify(e), e.description()};
    }
    const QString notStored = storeHost(host);
    if (!notStored.isEmpty())
        return {CheckResult::NotStored, notStored};
    return {CheckResult::Connected, QString()};
}

// OtherError breaks out of the switch so that it falls through to unknownError with the driver's
// text. NotStored shows the file message that CheckHost built.
QString SetupImport::CheckMessage(const Check &check, const QString &host) {
    switch (check.result) {
    case CheckResult::Connected: return QStringLiteral("Connecton established successfully!");
    case CheckResult::HostNotFound:
        return QStringLiteral("The server '") + host + QStringLiteral("' was not found on the network!") + crlf +
               QStringLiteral("Make sure it is powered on and connected to the local network!") + crlf + crlf +
               QStringLiteral("Connection could NOT be established!");
    case CheckResult::NoServer:
        return QStringLiteral("There was no MySQL server found on '") + host + QStringLiteral("'!") + crlf +
               QStringLiteral("Make sure the server is installed and running!") + crlf + crlf +
               QStringLiteral("Connection could NOT be established!");
    case CheckResult::NotInitialized:
        return QStringLiteral("The MySQL server was found, but it seems as if it was not initialized yet.") + crlf +
               QStringLiteral("You can enter the root password of the MySQL server to initialize the database.");
    case CheckResult::OtherError: break;
    case CheckResult::NotStored: return check.errorText;
    }
    return unknownError(check.errorText);
}

// Imports the data dump first (demo or empty) and then the accounts dump. Each step that fails
// sets its own result, and later steps never run after an early return.
SetupImport::Import SetupImport::ImportDumps(const QString &host, const QString &rootPassword, bool withDemoData,
                                             const QString &sqlDir, const Progress &progress,
                                             const db::WhileWaiting &whileWaiting) {
    const QStringList files = {withDemoData ? QStringLiteral("ardena_dump_demo.sql")
                                            : QStringLiteral("ardena_dump_empty.sql"),
                               QStringLiteral("ardena_users.sql")};
    // A missing dump stops before anything runs: a half-made database must
    // not be reported as initialized.
    for (const QString &file : files)
        if (!QFileInfo::exists(sqlDir + '/' + file)) return {ImportResult::DumpMissing, QString(), file, 0, {}, QString(), QString()};

    // Starts as Initialized; each stage below overwrites the result when it fails. The failure
    // count and the first error are filled in while the import runs.
    Import import{ImportResult::Initialized, QString(), QString(), 0, {}, QString(), QString()};
    // Returns a copy of everything gathered so far, so a stopped import still reports how many
    // statements failed.
    const auto stopped = [&import] {
        import.result = ImportResult::Stopped;
        return import;
    };
    // A connection of its own as root, kept apart from the desk's shared dbConnection.
    db::Connection root;
    root.SetWhileWaiting(whileWaiting);
    try {
        root.Open(host, QStringLiteral("root"), rootPassword, QStringLiteral("mysql"), 3306);
    } catch (const db::Error &e) {
        // GivenUp means the wait was abandoned, so it is reported as Stopped and not as a wrong
        // root password.
        if (e.number() == db::GivenUp)
            return stopped();
        return {ImportResult::RootLogonFailed, e.description(), QString(), 0, {}, QString(), QString()};
    }

    // A dump may hold statements that keep the server busy for long.
    db::ScopedStatementLimit longer(root, db::Connection::LongStatementLimitMs);
    for (const QString &file : files) {
        const QString path = sqlDir + '/' + file;
        const QString status = QStringLiteral("Status: importing '") + file + QStringLiteral("' ...");
        // The line count is read once per file so the progress bar can be scaled against it.
        const qint64 total = db::SqlDumpReader::FileLineCount(path);
        db::SqlDumpReader dump(path);
        QByteArray statement;
        while (dump.Next(statement)) {
            try {
                root.Execute(QString::fromUtf8(statement));
            } catch (const db::Error &e) {
                if (e.number() == db::GivenUp)
                    return stopped();
                // The next statements still run; what they all left is checked below.
                if (import.failed++ == 0) import.errorText = e.description();
            }
            if (progress) {
                // Divides by total + 1, so an empty file cannot divide by zero. With 99 lines, 50
                // read gives 50 / 100 * 100 = 50 %. The clamp keeps the bar at 100 even if more
                // lines are read than were counted.
                const double percent = double(dump.LinesRead()) / double(total + 1) * 100.0;
                const int whole = int(percent > 100.0 ? 100.0 : percent);
                progress(status, whole, QStringLiteral(" %1%").arg(whole));
            }
            // whileWaiting returning false stops between two statements, so the statement under
            // way is never cut off.
            if (whileWaiting && !whileWaiting())
                return stopped();
        }
    }
    // What the dumps left behind decides the result, not whether single statements failed. Any
    // error other than GivenUp becomes the one missing item, so the result turns Incomplete.
    try {
        import.missing = missingAfterImport(root);
    } catch (const db::Error &e) {
        if (e.number() == db::GivenUp)
            return stopped();
        import.missing = {e.description()};
    }
    // Root is closed before the desk logon, which opens the shared connection.
    root.Close();
    if (!import.missing.isEmpty()) {
        import.result = ImportResult::Incomplete;
        return import;
    }
    // This proves the accounts dump gave ardena_user the password the desk logs on with. Only then
    // is the host stored.
    try {
        logOnAsDesk(host);
    } catch (const db::Error &e) {
        import.result = ImportResult::UserLogonFailed;
        import.userLogonError = e.description();
        return import;
    }
    import.notStored = storeHost(host);
    // NotStored still means the database is ready; only writing the host to the settings file
    // failed.
    if (!import.notStored.isEmpty())
        import.result = ImportResult::NotStored;
    return import;
}

// Lists, in words for the box, each thing the desk needs that is absent: the three databases, a
// row in ardena_master.settings, and the two accounts. An empty list means the import left
// everything needed.
QStringList SetupImport::missingAfterImport(db::Connection &root) {
    QStringList missing;
    db::Recordset rs;
    for (const char *database : {"ardena_master", "ardena_user", "ardena_client"}) {
        rs.Open(QStringLiteral("select count(*) as n from information_schema.SCHEMATA where SCHEMA_NAME=?"),
                root, {database});
        // count(*) comes back as text, so it is compared with "1".
        if (rs.Fields(QStringLiteral("n")).Value() != QLatin1String("1"))
            missing << QStringLiteral("database ") + QLatin1String(database);
    }
    bool settingsRow = false;
    try {
        rs.Open(QStringLiteral("select count(*) as n from `ardena_master`.`settings`"), root);
        settingsRow = rs.Fields(QStringLiteral("n")).Value().toInt() > 0;
    } catch (const db::Error &e) {
        // 1146 (no such table) and 1049 (no such database) only mean the row is missing. Any other
        // error is rethrown to ImportDumps.
        if (e.serverErrno() != 1146 && e.serverErrno() != 1049) // no settings table or database: missing
            throw;
    }
    if (!settingsRow) missing << QStringLiteral("the row of ardena_master.settings");
    for (const char *account : {"ardena_user", "ardena_master"}) {
        // Only accounts for host '%' count, so an account limited to one host is listed as
        // missing.
        rs.Open(QStringLiteral("select count(*) as n from mysql.user where User=? and Host='%'"), root, {account});
        if (rs.Fields(QStringLiteral("n")).Value() != QLatin1String("1"))
            missing << QStringLiteral("account ") + QLatin1String(account);
    }
    return missing;
}

QString SetupImport::ImportMessage(const Import &import) {
    // An empty suffix when nothing failed. With 3 failures it adds "3 statements of the import
    // failed; the first error was:" followed by the first description.
    const QString failures =
        import.failed == 0
            ? QString()
            : crlf + crlf +
                  (import.failed == 1 ? QStringLiteral("1 statement of the import failed")
                                      : QStringLiteral("%1 statements of the import failed").arg(import.failed)) +
                  QStringLiteral("; the first error was:") + crlf + import.errorText;
    switch (import.result) {
    case ImportResult::Initialized: return QStringLiteral("The database has been initialized!") + failures;
    case ImportResult::Incomplete:
        return QStringLiteral("The database could NOT be initialized!") + failures + crlf + crlf +
               QStringLiteral("Missing on the server: ") + import.missing.join(QStringLiteral(", "));
    case ImportResult::UserLogonFailed:
        return QStringLiteral("The database could NOT be initialized!") + failures + crlf + crlf +
               QStringLiteral("The account 'ardena_user' cannot log on with the password of the settings file:") +
               crlf + import.userLogonError;
    // For this result errorText holds the root logon's description, not a statement error.
    case ImportResult::RootLogonFailed: return unknownError(import.errorText);
    case ImportResult::DumpMissing:
        return QStringLiteral("MySQL dump file '") + import.missingFile + QStringLiteral("' cannot be found!") + crlf +
               QStringLiteral("Aborting!");
    case ImportResult::NotStored:
        return QStringLiteral("The database has been initialized!") + failures + crlf + crlf + import.notStored;
    case ImportResult::Stopped:
        return QStringLiteral("The initialization has been stopped. The database was left partly initialized: "
                              "run the initialization again before using Ardena II.");
    }
    // Reached only by a value outside the listed results.
    return QString();
}
