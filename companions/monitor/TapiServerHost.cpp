// ReadTapiServerHost: the TAPI server named in the settings row, read once with a short logon.
#include "companions/monitor/TapiServerHost.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/SharedUserPassword.h"

namespace monitor {

QString ReadTapiServerHost(const QString &sqlHost, const QString &iniFile)
{
    db::Connection connection;
    connection.Open(sqlHost, QStringLiteral("ardena_user"), db::SharedUserPassword(iniFile),
                    QStringLiteral("ardena_master"), 3306);
    db::Recordset settings;
    settings.Open(QStringLiteral("select * from settings"), connection);
    const QString host = settings.Fields(QStringLiteral("TAPIServer")).Value();
    settings.Close();
    connection.Close();
    return host;
}

} // namespace monitor
