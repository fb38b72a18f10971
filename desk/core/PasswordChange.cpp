// PasswordChange: sets a new MySQL password for the account the desk's connection is logged on as.
#include "desk/core/PasswordChange.h"

#include "common/db/Error.h"
#include "desk/core/GlobalLog.h"
#include "desk/core/modDeklaration.h"

PasswordChange::Result PasswordChange::Change(const QString &newPassword, const QString &repeated) {
    if (newPassword != repeated) return Result::Mismatch;
    if (newPassword.isEmpty()) return Result::Empty;
    try {
        dbConnection.Execute(QStringLiteral("set password=password(?)"), {newPassword});
    } catch (const db::Error &) {
        return Result::Refused;
    }
    WriteGlobalLog(QStringLiteral("changed master password"), LogNotice, QString(), QString());
    return Result::Changed;
}
