// CallerSettings: the bridge's keys of the settings file.
#include "companions/caller/CallerSettings.h"

#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "common/StandardTapiPassword.h"

namespace {

// All three keys are read from this one section; keys in any other section are never seen.
const QString kSection = QStringLiteral("ardena");

} // namespace

CallerSettings ReadCallerSettings(const QString &iniFile)
{
    CallerSettings s;
    // An empty result is what Form_Load takes as a missing configuration and ends the program on.
    s.sqlServer = ReadIniValue(iniFile, kSection, QStringLiteral("SQLServer"), QString());
    // The computer name serves as TAPI user when the key gives none.
    s.tapiUser = ReadIniValue(iniFile, kSection, QStringLiteral("TAPIUser"), GetComputerNameString());
    s.tapiPass = ReadIniValue(iniFile, kSection, QStringLiteral("TAPIPass"), StandardTapiPassword());
    return s;
}

