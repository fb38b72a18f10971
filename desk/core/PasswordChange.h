// PasswordChange: sets a new MySQL password for the account the desk's connection is logged on as.
#pragma once

#include <QString>

// The change-password window's logic; after the master unlock the account is
// ardena_master, so this changes the master password.
class PasswordChange {
public:
    enum class Result {
        Changed,  // logged "changed master password"
        Mismatch, // the two entries differ (case counts); nothing changed
        Empty,    // an empty password would open the master account to anyone; nothing changed
        Refused,  // the server refused the change; nothing logged
    };

    // The new password goes to the server as a bound, escaped value: quotes
    // in it are part of the password. It is never logged.
    static Result Change(const QString &newPassword, const QString &repeated);
};
