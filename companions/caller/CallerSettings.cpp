// CallerSettings: the bridge's settings-file keys and its one read of the settings table.
#include "companions/caller/CallerSettings.h"

#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "common/db/Connection.h"
#include "common/db/Recordset.h"

namespace {

const QString kSection = QStringLiteral("ardena");

// The standard passwords, each kept out of the binary as one literal.
QString StandardTapiPassword()
{
    const char parts[] = {'q', 'u', 'o', 'm', 'p', 'a'};
    return QString::fromLatin1(parts, sizeof parts);
}

QString StandardUserPassword()
{
    const char parts[] = {'k', 'e', 'l', 'b'};
    return QString::fromLatin1(parts, sizeof parts);
}

} // namespace

CallerSettings ReadCallerSettings(const QString &iniFile)
{
    CallerSettings s;
    s.sqlServer = ReadIniValue(iniFile, kSection, QStringLiteral("SQLServer"), QString());
    s.tapiUser = ReadIniValue(iniFile, kSection, QStringLiteral("TAPIUser"), GetComputerNameString());
    s.tapiPass = ReadIniValue(iniFile, kSection, QStringLiteral("TAPIPass"), StandardTapiPassword());
    s.sqlUserPass = ReadIniValue(iniFile, kSection, QStringLiteral("SQLUserPass"), StandardUserPassword());
    return s;
}

QString ReadTapiServerHost(const QString &sqlServer, const QString &userPassword)
{
    db::Connection connection;
    connection.Open(sqlServer, QStringLiteral("ardena_user"), userPassword, QStringLiteral("ardena_master"), 3306);
    db::Recordset settings;
    settings.Open(QStringLiteral("select * from `settings`"), connection);
    const QString host = settings.Fields(QStringLiteral("TAPIServer")).Value();
    settings.Close();
    connection.Close();
    return host;
}
