// PasswordChange: sets a new MySQL password for the account the desk's connection is logged on as.
#include "desk/core/PasswordChange.h"

#include "common/db/Error.h"
#include "desk/core/GlobalLog.h"
#include "desk/core/modDeklaration.h"

PasswordChange::Result PasswordChange::Change(const QString &newPassword, const QString &repeated, QString *reason) {
    if (newPassword != repeated) return Result::Mismatch;
    if (newPassword.isEmpty()) return Result::Empty;
    try {
        dbConnection.ChangePassword(newPassword);
    } catch (const db::Error &e) {
        if (reason) *reason = RefusalReason(e, newPassword);
        return e.number() == db::OutcomeUnknown ? Result::Unknown : Result::Refused;
    }
    WriteGlobalLog(QStringLiteral("changed master password"), LogNotice, QString(), QString());
    return Result::Changed;
}

QString PasswordChange::RefusalReason(const db::Error &error, const QString &newPassword) {
    // A parse error quotes the statement, and with it the password; any
    // other message that shows it, as typed or escaped, is left out too.
    QString escaped = newPassword;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    const QString &text = error.description();
    const bool quotesStatement = error.serverErrno() == 1064 || error.serverErrno() == 1149;
    if (!quotesStatement && !text.contains(newPassword) && !text.contains(escaped)) return text;
    return error.serverErrno() ? QStringLiteral("MySQL error %1").arg(error.serverErrno())
                               : QStringLiteral("Error #%1").arg(error.number());
}
