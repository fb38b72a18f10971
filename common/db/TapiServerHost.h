// ReadTapiServerHost: the TAPI server named in the settings row, read once with a short logon.
#pragma once

#include <QString>

namespace db {

// Logs on to the MySQL server on port 3306 as ardena_user (the password of
// the settings file, SharedUserPassword), reads `TAPIServer` of the settings
// row of ardena_master (empty when there is no row) and closes the
// connection. Throws db::Error when the logon or the query fails.
QString ReadTapiServerHost(const QString &sqlServer, const QString &iniFile);

} // namespace db
