// MasterUnlock: logs the desk's connection on as ardena_master and brings the schema up to date.
#pragma once

#include <QString>
#include <functional>

// The unlock window's logic. The master password is the MySQL password of
// ardena_master; it is passed on to the server only, never logged or kept.
class MasterUnlock {
public:
    enum class Result {
        Unlocked,          // logged on as master, schema at the latest version
        MasterLogonFailed, // back on ardena_user; "login failed!", window stays open
        RootLogonFailed,   // back on ardena_user; the window closes, still locked
        UpgradeFailed,     // a step failed: back on ardena_user, still locked;
                           // the next unlock starts at that step again
    };

    // Asks for the MySQL root password, once, when the database has never
    // been converted (the root-password window).
    using RootPasswordPrompt = std::function<QString()>;

    explicit MasterUnlock(RootPasswordPrompt askRootPassword) : askRoot_(std::move(askRootPassword)) {}

    // Told true when the upgrade waits for another desk's, false when that
    // wait is over; events keep being processed meanwhile.
    using WaitingNotice = std::function<void(bool)>;
    void SetWaitingNotice(WaitingNotice notice) { waiting_ = std::move(notice); }

    // Logs dbConnection on to sqlServerHost as ardena_master with the typed
    // password and runs the upgrade steps the database still needs. On
    // success logs "logged in as MASTER"; the caller then enables the
    // configuration menus. The steps run under SchemaLock, so a second desk
    // unlocking at the same time waits (see SetWaitingNotice) and then finds
    // them done. A refused
    // statement stops the chain before its step's number is written, logs
    // the error at level 2 and gives UpgradeFailed.
    Result Run(const QString &masterPassword);

    // Password of the shared account ardena_user: [ardena] SQLUserPass of
    // the settings file, "kelb" when missing.
    static QString UserAccountPassword();

    // The schema version after the last Run.
    const QString &CurrentVersion() const { return version_; }
    // After UpgradeFailed: the step that failed and the server's error.
    int FailedStep() const { return failedStep_; }
    const QString &FailureText() const { return failure_; }
    // The message box text for UpgradeFailed (title "Updating database").
    QString FailureMessage() const;

private:
    void backToUser();
    // Root logon (when never converted), lock, first conversion and steps;
    // db::Error from any of them goes to the caller.
    void upgrade(const QString &masterPassword, bool asRoot);

    RootPasswordPrompt askRoot_;
    WaitingNotice waiting_;
    QString version_;
    int failedStep_ = 0;
    QString failure_;
    int runningStep_ = 0;
};
