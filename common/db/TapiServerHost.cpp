// ReadTapiServerHost: the TAPI server named in the settings row, read once with a short logon.
#include "common/db/TapiServerHost.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/SharedUserPassword.h"

namespace db {

QString ReadTapiServerHost(const QString &sqlServer, const QString &iniFile)
{
    Connection connection;
    connection.Open(sqlServer, QStringLiteral("ardena_user"), SharedUserPassword(iniFile),
                    QStringLiteral("ardena_master"), 3306);
    Recordset settings;
    settings.Open(QStringLiteral("select * from `settings`"), connection);
    const QString host = settings.Fields(QStringLiteral("TAPIServer")).Value();
    settings.Close();
    connection.Close();
    return host;
}

} // namespace db
