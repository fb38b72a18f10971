// CallerSettings: what the bridge reads at start-up: its keys of the settings file and the TAPI server host.
#pragma once

#include <QString>

struct CallerSettings {
    QString sqlServer;    // [ardena] SQLServer, empty when missing
    QString tapiUser;     // [ardena] TAPIUser, the computer name when missing
    QString tapiPass;     // [ardena] TAPIPass, the standard log-on password when missing
    QString sqlUserPass;  // [ardena] SQLUserPass, the ardena_user password
};

// Reads the four keys of section "ardena"; never writes the file. The
// passwords are for the log-ons only: never log or show them.
CallerSettings ReadCallerSettings(const QString &iniFile);

// Column TAPIServer of the first `settings` row of ardena_master, read over a
// connection of its own as ardena_user on port 3306 and closed at once.
// Throws db::Error when the server cannot be reached or the query fails.
QString ReadTapiServerHost(const QString &sqlServer, const QString &userPassword);
