// CallerSettings: what the bridge reads of the settings file at start-up.
#pragma once

#include <QString>

struct CallerSettings {
    QString sqlServer;    // [ardena] SQLServer, empty when missing
    QString tapiUser;     // [ardena] TAPIUser, the computer name when missing
    QString tapiPass;     // [ardena] TAPIPass, the standard log-on password when missing
};

// Reads the three keys of section "ardena"; never writes the file. The
// password is for the log-on only: never log or show it.
CallerSettings ReadCallerSettings(const QString &iniFile);
