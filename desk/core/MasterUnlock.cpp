// MasterUnlock: logs the desk's connection on as ardena_master and brings the schema up to date.
#include "desk/core/MasterUnlock.h"

#include "common/IniFile.h"
#include "common/db/Error.h"
#include "common/db/SharedUserPassword.h"
#include "desk/core/GlobalLog.h"
#include "desk/core/ReportIndexes.h"
#include "desk/core/SchemaLock.h"
#include "desk/core/SchemaUpgrade.h"
#include "desk/core/modDeklaration.h"

namespace {
// The account name for the master logon in Run, and also for the SchemaLock and for the reconnect
// after the root logon in upgrade.
const QString masterUser = QStringLiteral("ardena_master");
} // namespace

// Reads the shared password from iniFilePath when it is set, and otherwise from the path
// IniFilePath() gives.
QString MasterUnlock::UserAccountPassword() {
    return db::SharedUserPassword(iniFilePath.isEmpty() ? IniFilePath() : iniFilePath);
}

// Every failing path of Run calls this before it returns, so the desk is left on a working
// ardena_user connection on port 3306.
void MasterUnlock::backToUser() {
    dbConnection.Open(sqlServerHost, QStringLiteral("ardena_user"), UserAccountPassword(), QString(), 3306);
}

// The lock is held for the whole of the version read, the conversion and the steps. It is a local
// of the try block, so it is released before the handler runs and before Run logs the failure.
void MasterUnlock::upgrade(const QString &masterPassword, bool asRoot) {
    SchemaUpgrade steps;
    try {
        // Taken after the root password was asked for, so no desk waits on
        // an operator typing it.
        SchemaLock lock(sqlServerHost, masterUser, masterPassword, 120, waiting_);
        // Another desk may have run the steps while this one waited.
        version_ = SchemaUpgrade::ReadVersion();
        if (asRoot) {
            // This is decided again from the version read under the lock. If another desk
            // converted the database while this one waited, the version is no longer empty, so the
            // grant and the conversion are skipped and only the switch to master is made.
            const bool convert = version_.isEmpty();
            // The rights must be granted while the root session is still open, because
            // ConvertVersionColumn runs after the reconnect as ardena_master.
            if (convert) steps.GrantMasterRights();
            dbConnection.Close();
            dbConnection.Open(sqlServerHost, masterUser, masterPassword, QString(), 3306);
            if (convert) {
                steps.ConvertVersionColumn();
                version_ = steps.CurrentVersion();
            }
        }
        // The steps continue from whichever version was last set, whether read, converted or left
        // by another desk, and their result becomes the new version.
        version_ = steps.RunSteps(version_);
    } catch (const db::Error &) {
        // The handler keeps the step that failed and the last version reached, so that
        // CurrentVersion shows how far the steps got. It then rethrows so Run can report the
        // failure.
        runningStep_ = steps.RunningStep();
        if (!steps.CurrentVersion().isEmpty()) version_ = steps.CurrentVersion();
        throw;
    }
}

MasterUnlock::Result MasterUnlock::Run(const QString &masterPassword) {
    failedStep_ = 0;
    failure_.clear();
    // The current session is closed first, so a refused master logon never leaves the old account
    // open.
    dbConnection.Close();
    try {
        dbConnection.Open(sqlServerHost, masterUser, masterPassword, QString(), 3306);
    } catch (const db::Error &) {
        backToUser();
        WriteGlobalLog(QStringLiteral("login as MASTER failed"), LogError, QString(), QString());
        return Result::MasterLogonFailed;
    }

    // An empty version means the schema was never converted, and only then does Run ask for the
    // root logon.
    version_ = SchemaUpgrade::ReadVersion();
    if (SchemaUpgrade::NeedsUpgrade(version_)) {
        const bool asRoot = version_.isEmpty();
        if (asRoot) {
            dbConnection.Close();
            // With no prompt set, the root logon is tried with an empty password.
            const QString rootPassword = askRoot_ ? askRoot_() : QString();
            try {
                dbConnection.Open(sqlServerHost, QStringLiteral("root"), rootPassword, QString(), 3306);
            } catch (const db::Error &) {
                backToUser();
                WriteGlobalLog(QStringLiteral("login as ROOT failed"), LogError, QString(), QString());
                return Result::RootLogonFailed;
            }
        }
        try {
            upgrade(masterPassword, asRoot);
        } catch (const db::Error &e) {
            // The step number comes from runningStep_, which the handler in upgrade filled in.
            failedStep_ = runningStep_;
            failure_ = e.description();
            backToUser();
            WriteGlobalLog(QStringLiteral("Update of DB to %1 failed: %2").arg(failedStep_).arg(failure_), LogError,
                           QString(), QString());
            return Result::UpgradeFailed;
        }
    }

    // This also runs when no upgrade was needed. Its own refusals are caught inside it, so it
    // never stops the unlock.
    CreateMissingReportIndexes(dbConnection);
    WriteGlobalLog(QStringLiteral("logged in as MASTER"), LogInfo, QString(), QString());
    return Result::Unlocked;
}

QString MasterUnlock::FailureMessage() const {
    // With failedStep_ 0 the version part is left out. With step 12 and the text "X", the message
    // starts "The database could not be updated to version 12:" followed by CR LF and "X".
    const QString step = failedStep_ ? QStringLiteral(" to version %1").arg(failedStep_) : QString();
    return QStringLiteral("The database could not be updated%1:\r\n%2\r\n\r\n"
                          "You will be logged on as USER again; the next unlock goes on from there.")
        .arg(step, failure_);
}
