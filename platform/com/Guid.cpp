// GUID text form, both ways.
#include "platform/com/Guid.h"

namespace com {

QString guidToString(const GUID &g)
{
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                             g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                             g.Data4[7]);
}

std::optional<GUID> guidFromString(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith('{') && t.endsWith('}'))
        t = t.mid(1, t.size() - 2);
    // Once braces are stripped, the 8-4-4-4-12 layout is required: 36 characters with dashes at 8,
    // 13, 18 and 23.
    if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
        return std::nullopt;
    const QString hex = QString(t).remove('-');
    // Removing the four expected dashes must leave 32 characters; a stray dash anywhere else makes
    // the text shorter, and it is refused.
    if (hex.size() != 32)
        return std::nullopt;
    // Each remaining character must be a digit or a letter from a to f, in either case.
    for (QChar c : hex)
        if (!c.isDigit() && !(c.toLower() >= 'a' && c.toLower() <= 'f'))
            return std::nullopt;
    GUID g{};
    g.Data1 = hex.mid(0, 8).toUInt(nullptr, 16);
    g.Data2 = static_cast<std::uint16_t>(hex.mid(8, 4).toUInt(nullptr, 16));
    g.Data3 = static_cast<std::uint16_t>(hex.mid(12, 4).toUInt(nullptr, 16));
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = static_cast<std::uint8_t>(hex.mid(16 + 2 * i, 2).toUInt(nullptr, 16));
    return g;
}

} // namespace com
