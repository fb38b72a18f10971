// CallerSettings: the bridge's keys of the settings file.
#include "companions/caller/CallerSettings.h"

#include "common/ComputerName.h"
#include "common/IniFile.h"

namespace {

const QString kSection = QStringLiteral("ardena");

// The standard password, kept out of the binary as one literal.
QString StandardTapiPassword()
{
    const char parts[] = {'q', 'u', 'o', 'm', 'p', 'a'};
    return QString::fromLatin1(parts, sizeof parts);
}

} // namespace

CallerSettings ReadCallerSettings(const QString &iniFile)
{
    CallerSettings s;
    s.sqlServer = ReadIniValue(iniFile, kSection, QStringLiteral("SQLServer"), QString());
    s.tapiUser = ReadIniValue(iniFile, kSection, QStringLiteral("TAPIUser"), GetComputerNameString());
    s.tapiPass = ReadIniValue(iniFile, kSection, QStringLiteral("TAPIPass"), StandardTapiPassword());
    return s;
}

