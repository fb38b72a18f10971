// Text to bytes and back: the system code page (Windows-1252) and the body's CharSet.
#include "desk/mail/MimeCodePage.h"

#include <QHash>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

namespace mime {

namespace {

constexpr const char *kAnsiName = "windows-1252";

// Byte for each character of the code page, built once from the decoder so
// that the table cannot disagree with FromAnsi.
const QHash<char16_t, char> &AnsiTable()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QString chars = FromAnsi(all);
        for (int i = 0; i < chars.size() && i < 256; ++i)
            t.insert(chars[i].unicode(), char(i));
        return t;
    }();
    return table;
}

// Labels that mean the system code page: ISO-8859-1 is read as Windows-1252
// by mail readers, and it is the label the body has always carried.
bool NamesAnsi(const QString &charSet)
{
    const QString name = charSet.trimmed();
    if (name.compare(QLatin1String(kAnsiName), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("cp1252"), Qt::CaseInsensitive) == 0)
        return true;
    const auto enc = QStringConverter::encodingForName(name.toLatin1().constData());
    return enc && *enc == QStringConverter::Latin1;
}

} // namespace

QByteArray ToAnsi(const QString &text)
{
    const auto &table = AnsiTable();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character, one "?"
        const auto it = table.constFind(c.unicode());
        out.append(it != table.constEnd() && !c.isSurrogate() ? *it : '?');
    }
    return out;
}

QString FromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder(kAnsiName);
    return decoder(bytes);
}

QByteArray EncodeInCharSet(const QString &text, const QString &charSet)
{
    if (charSet.trimmed().isEmpty() || NamesAnsi(charSet))
        return ToAnsi(text);
    QStringEncoder encoder(charSet.trimmed().toLatin1().constData());
    if (!encoder.isValid())
        return ToAnsi(text);
    return encoder(text);
}

bool Is8Bit(const QByteArray &bytes)
{
    for (char b : bytes)
        if (static_cast<unsigned char>(b) > 126)
            return true;
    return false;
}

} // namespace mime
