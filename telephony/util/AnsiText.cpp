// AnsiText: Windows-1252 by the platform's table, as the COM layer converts.
#include "telephony/util/AnsiText.h"

#include "platform/AnsiCodePage.h"

namespace AnsiText {

std::string FromQString(const QString &text)
{
    const QByteArray bytes = ToAnsi(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<std::string> FromQStringExact(const QString &text)
{
    if (!IsAnsiText(text))
        return std::nullopt;
    return FromQString(text);
}

QString ToQString(std::string_view text)
{
    return FromAnsi(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace AnsiText
