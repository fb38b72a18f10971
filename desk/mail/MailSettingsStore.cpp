// Reads and writes the mail class's settings in the user hive.
#include "desk/mail/MailSettingsStore.h"

#include "platform/Registry.h"

namespace mail {

const QString MailSettingsStore::kKey =
    QStringLiteral("Software\\VB and VBA Program Settings\\Quillpost\\Settings");

QString MailSettingsStore::read(const QString &name, const QString &fallback)
{
    return platform::Registry::readString(platform::Hive::User, kKey, name).value_or(fallback);
}

void MailSettingsStore::write(const QString &name, const QString &value)
{
    platform::Registry::writeString(platform::Hive::User, kKey, name, value);
}

} // namespace mail
