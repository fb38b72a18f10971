// SetupImport: the first-run set-up's host check and its import of the SQL dumps as root.
#pragma once

#include "common/db/ServerWait.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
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
        NotStored,      // the settings file refused the host or could not be written (errorText)
    };
    struct Check {
        CheckResult result;
        QString errorText; // the access layer's description, for OtherError; the refusal, for NotStored
    };

    // Tries ardena_user on host; closes the connection again.
    static Check CheckHost(const QString &host);
    // Sorts a failed logon by its client or server error number.
    static CheckResult Classify(const db::Error &error);
    // The message box text the set-up shows for a check (title "Ardena II initialization").
    static QString CheckMessage(const Check &check, const QString &host);

    enum class ImportResult {
        Initialized,     // "The database has been initialized!"; host stored
        Incomplete,      // databases, settings row or accounts missing afterwards; nothing stored
        UserLogonFailed, // ardena_user cannot log on with SQLUserPass (userLogonError); nothing stored
        RootLogonFailed, // errorText holds the server's message
        DumpMissing,     // missingFile names the dump; nothing stored
        NotStored,       // imported, but the settings file could not take the host (notStored)
        Stopped,         // the operator stopped it: the server holds part of it; nothing stored
    };
    struct Import {
        ImportResult result;
        QString errorText; // the root logon's error, or the first statement's the server refused
        QString missingFile;
        int failed = 0;       // statements the server refused
        QStringList missing;  // what the server lacks after the import
        QString userLogonError; // the server's answer to ardena_user's logon
        QString notStored;      // why the settings file did not take the host
    };
    // Status text, bar value 0..100 and percentage label; called after every
    // statement, so the window can repaint.
    using Progress = std::function<void(const QString &status, int percent, const QString &percentText)>;

    // Logs on as root (database "mysql") and runs the empty or the demo dump,
    // then ardena_users.sql, from sqlDir statement by statement; a statement
    // the server refuses is counted and the next one runs. Afterwards the
    // three databases, the settings row and both accounts must be there,
    // and ardena_user must log on with the password the desks use
    // ([ardena] SQLUserPass): an account that existed before keeps its own.
    // Only then is the host stored. The root password is never logged.
    // The import runs on a logon of its own; whileWaiting runs between its
    // statements and while one waits for the server (the window repaints
    // there): false stops the import at once, a statement under way given
    // up (Stopped).
    static Import ImportDumps(const QString &host, const QString &rootPassword, bool withDemoData,
                              const QString &sqlDir, const Progress &progress = {},
                              const db::WhileWaiting &whileWaiting = {});
    static QString ImportMessage(const Import &import);

private:
    // Writes the host to the settings file and only then keeps it for the
    // session; the refusal's message, or "" when stored.
    static QString storeHost(const QString &host);
    // What the desks need that the server (logged on as root) lacks.
    static QStringList missingAfterImport(db::Connection &root);
};
