// SharedUserPassword: the password of the shared ardena_user account, from the settings file.
#pragma once

#include <QString>

namespace db {

// [ardena] SQLUserPass of the settings file; the account's standard password
// when the key is missing. Never log or show it.
QString SharedUserPassword(const QString &iniFile);

} // namespace db
