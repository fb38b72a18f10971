// ReadTapiServerHost: the TAPI server named in the settings row, read once with a short logon.
#pragma once

#include <QString>

namespace monitor {

// Logs on to the MySQL server as ardena_user, reads `TAPIServer` of the
// settings row (empty when there is no row) and closes the connection.
// Throws db::Error when the logon or the query fails.
QString ReadTapiServerHost(const QString &sqlHost, const QString &iniFile);

} // namespace monitor
