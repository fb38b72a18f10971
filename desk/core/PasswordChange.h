// PasswordChange: sets a new MySQL password for the account the desk's connection is logged on as.
#pragma once

#include <QString>

namespace db {
class Error;
}

// The change-password window's logic; after the master unlock the account is
// ardena_master, so this changes the master password.
class PasswordChange {
public:
    enum class Result {
        Changed,  // logged "changed master password"
        Mismatch, // the two entries differ (case counts); nothing changed
        Empty,    // an empty password would open the master account to anyone; nothing changed
        Refused,  // the server refused the change, or kept the old password after a lost answer; nothing logged
        Unknown,  // the answer was lost and whether the new one holds could not be found out; nothing logged
    };

    // The new password goes to the server as a bound, escaped value: quotes
    // in it are part of the password. It is never logged; the connection
    // logs on with it from now on. When the server's answer is lost, the
    // old session is ended and a logon tells whether the change took. On
    // Refused and Unknown, *reason gets the server's answer (see RefusalReason).
    static Result Change(const QString &newPassword, const QString &repeated, QString *reason = nullptr);

    // The error's description, as the other database error boxes show it,
    // unless it quotes the new password: then only its number.
    static QString RefusalReason(const db::Error &error, const QString &newPassword);
};
