// SetupImport: the first-run set-up's host check and its import of the SQL dumps as root.
#pragma once

#include <QString>
#include <functional>

namespace db {
class Error;
}

// The set-up window's logic, on dbConnection. Both a good check and a done
// import store the host, in lower case, in sqlServerHost and as [ardena]
// SQLServer of the settings file; the logons use the host as typed.
class SetupImport {
public:
    enum class CheckResult {
        Connected,      // ardena_user logged on: host stored
        HostNotFound,   // client error 2005
        NoServer,       // client error 2003
        NotInitialized, // server error 1045: offer the import
        OtherError,
    };
    struct Check {
        CheckResult result;
        QString errorText; // the access layer's description, for OtherError
    };

    // Tries ardena_user on host; closes the connection again.
    static Check CheckHost(const QString &host);
    // Sorts a failed logon by its client or server error number.
    static CheckResult Classify(const db::Error &error);
    // The message box text the set-up shows for a check (title "Ardena II initialization").
    static QString CheckMessage(const Check &check, const QString &host);

    enum class ImportResult {
        Initialized,     // "The database has been initialized!"; host stored
        RootLogonFailed, // errorText holds the server's message
        DumpMissing,     // missingFile names the dump; nothing stored
    };
    struct Import {
        ImportResult result;
        QString errorText;
        QString missingFile;
    };
    // Status text, bar value 0..100 and percentage label; called after every
    // statement, so the window can repaint.
    using Progress = std::function<void(const QString &status, int percent, const QString &percentText)>;

    // Logs on as root (database "mysql") and runs the empty or the demo dump,
    // then ardena_users.sql, from sqlDir statement by statement; a statement
    // the server refuses is skipped. The root password is never logged.
    static Import ImportDumps(const QString &host, const QString &rootPassword, bool withDemoData,
                              const QString &sqlDir, const Progress &progress = {});
    static QString ImportMessage(const Import &import);

private:
    static void storeHost(const QString &host);
};
