// SharedUserPassword: the password of the shared ardena_user account, from the settings file.
#include "common/db/SharedUserPassword.h"

#include "common/IniFile.h"

namespace db {

namespace {
// Built from its characters so that the text does not stand in the binary.
QString standardPassword()
{
    const char parts[] = {'k', 'e', 'l', 'b'};
    return QString::fromLatin1(parts, sizeof parts);
}
} // namespace

QString SharedUserPassword(const QString &iniFile)
{
    return ReadIniValue(iniFile, QStringLiteral("ardena"), QStringLiteral("SQLUserPass"), standardPassword());
}

} // namespace db
