// Reads of the settings row and of the desk's own keys in the settings file.
#pragma once

#include <QString>

// The one row of ardena_master.settings, read anew at every call: true only
// when the column's value is 1.
bool SettingIsOn(const QString &column);

// The ardena_user password: [ardena] SQLUserPass of the settings file, with
// the account's standard password as default.
QString UserPassword(const QString &iniFile);

// A window edge in twips from the settings file; DeskError(TypeMismatch) when
// the value is not a number (a present, empty key too).
double ReadEdgeTwips(const QString &iniFile, const QString &key, long long defaultValue);

// Writes the top and left edge (PosX, PosY: the keys are crossed on purpose).
void SaveWindowPosition(const QString &iniFile, int topTwips, int leftTwips);
