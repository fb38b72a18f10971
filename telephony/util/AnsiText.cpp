// AnsiText: Windows-1252 through Qt's converters (bytes it cannot map become "?").
#include "telephony/util/AnsiText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace AnsiText {

std::string FromQString(const QString &text)
{
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Default);
    const QByteArray bytes = encoder.encode(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString ToQString(std::string_view text)
{
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Default);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace AnsiText
