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
    };

    // Asks for the MySQL root password, once, when the database has never
    // been converted (the root-password window).
    using RootPasswordPrompt = std::function<QString()>;

    explicit MasterUnlock(RootPasswordPrompt askRootPassword) : askRoot_(std::move(askRootPassword)) {}

    // Logs dbConnection on to sqlServerHost as ardena_master with the typed
    // password and runs the upgrade steps the database still needs. On
    // success logs "logged in as MASTER"; the caller then enables the
    // configuration menus. A refused upgrade statement (only possible when
    // the first conversion did not run in this unlock) goes to the caller as
    // db::Error, with the connection still logged on as master.
    Result Run(const QString &masterPassword);

    // Password of the shared account ardena_user: [ardena] SQLUserPass of
    // the settings file, "kelb" when missing.
    static QString UserAccountPassword();

    // The schema version after the last Run.
    const QString &CurrentVersion() const { return version_; }

private:
    void backToUser();

    RootPasswordPrompt askRoot_;
    QString version_;
};
