// MasterUnlock: logs the desk's connection on as ardena_master and brings the schema up to date.
#include "desk/core/MasterUnlock.h"

#include "common/IniFile.h"
#include "common/db/Error.h"
#include "desk/core/GlobalLog.h"
#include "desk/core/SchemaUpgrade.h"
#include "desk/core/modDeklaration.h"

namespace {
const QString masterUser = QStringLiteral("ardena_master");
} // namespace

QString MasterUnlock::UserAccountPassword() {
    return ReadIniValue(iniFilePath.isEmpty() ? IniFilePath() : iniFilePath, QStringLiteral("ardena"),
                        QStringLiteral("SQLUserPass"), QStringLiteral("kelb"));
}

void MasterUnlock::backToUser() {
    dbConnection.Open(sqlServerHost, QStringLiteral("ardena_user"), UserAccountPassword(), QString(), 3306);
}

MasterUnlock::Result MasterUnlock::Run(const QString &masterPassword) {
    dbConnection.Close();
    try {
        dbConnection.Open(sqlServerHost, masterUser, masterPassword, QString(), 3306);
    } catch (const db::Error &) {
        backToUser();
        WriteGlobalLog(QStringLiteral("login as MASTER failed"), LogError, QString(), QString());
        return Result::MasterLogonFailed;
    }

    dbConnection.SelectDB(QStringLiteral("ardena_master"));
    dbRecordset.Open(QStringLiteral("select * from `settings`"), dbConnection);
    version_ = dbRecordset.Fields(QStringLiteral("DBVersion")).Value();
    dbRecordset.Close();

    bool converted = false;
    if (version_.isEmpty()) {
        dbConnection.Close();
        const QString rootPassword = askRoot_ ? askRoot_() : QString();
        try {
            dbConnection.Open(sqlServerHost, QStringLiteral("root"), rootPassword, QString(), 3306);
        } catch (const db::Error &) {
            backToUser();
            WriteGlobalLog(QStringLiteral("login as ROOT failed"), LogError, QString(), QString());
            return Result::RootLogonFailed;
        }
        converted = true;
        SchemaUpgrade upgrade(true);
        upgrade.GrantMasterRights();
        dbConnection.Close();
        try {
            dbConnection.Open(sqlServerHost, masterUser, masterPassword, QString(), 3306);
        } catch (const db::Error &) {
            // skipped like every other failure after the root logon
        }
        upgrade.ConvertVersionColumn();
        version_ = QStringLiteral("2212");
    }

    SchemaUpgrade upgrade(converted);
    version_ = upgrade.RunSteps(version_);

    try {
        WriteGlobalLog(QStringLiteral("logged in as MASTER"), LogInfo, QString(), QString());
    } catch (const db::Error &) {
        if (!converted) throw;
    }
    return Result::Unlocked;
}
