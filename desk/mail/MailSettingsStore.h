// The mail class's stored settings: the user hive, application "Quillpost", section "Settings".
#pragma once

#include <QString>

namespace mail {

class MailSettingsStore {
public:
    static const QString kKey;   // Software\VB and VBA Program Settings\Quillpost\Settings

    // The stored text, or the default when the key is missing or unreadable.
    static QString read(const QString &name, const QString &fallback);
    // Failing writes are ignored.
    static void write(const QString &name, const QString &value);
};

} // namespace mail
