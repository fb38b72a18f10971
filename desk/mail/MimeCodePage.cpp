// Text to bytes and back: the system code page (Windows-1252) and the charsets of mail text.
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

// Bytes 0x80-0x9F that Windows-1252 leaves undefined: mail readers cannot
// decode them under that label.
bool Undefined1252Byte(char b)
{
    const auto u = static_cast<unsigned char>(b);
    return u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D;
}

bool IsC1(char16_t c) { return c >= 0x80 && c <= 0x9F; }

bool FitsLatin1(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF || IsC1(c.unicode()))
            return false;
    return true;
}

bool Fits1252(QStringView text)
{
    const auto &table = AnsiTable();
    for (const QChar c : text) {
        if (c.isSurrogate() || IsC1(c.unicode()))
            return false;
        const auto it = table.constFind(c.unicode());
        if (it == table.constEnd() || Undefined1252Byte(*it))
            return false;
    }
    return true;
}

// Names of ISO-8859-1 and of Windows-1252, which mail readers take for the same.
bool NamesLatin1(const QString &name)
{
    const auto enc = QStringConverter::encodingForName(name.toLatin1().constData());
    return enc && *enc == QStringConverter::Latin1;
}

bool Names1252(const QString &name)
{
    return name.compare(QLatin1String(kAnsiName), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("cp1252"), Qt::CaseInsensitive) == 0;
}

// A charset the converter knows, with characters that round-trip through it.
bool Holds(const QString &name, QStringView text, QByteArray *bytes)
{
    QStringEncoder encoder(name.toLatin1().constData());
    if (!encoder.isValid())
        return false;
    const QByteArray encoded = encoder(text);
    QStringDecoder decoder(name.toLatin1().constData());
    if (encoder.hasError() || QString(decoder(encoded)) != text)
        return false;
    if (bytes)
        *bytes = encoded;
    return true;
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

MailCharset MailCharset::ForText(QStringView text, const QString &charSet)
{
    const QString name = charSet.trimmed();
    const bool latin1 = NamesLatin1(name), cp1252 = Names1252(name);
    const bool known = !name.isEmpty() && QStringEncoder(name.toLatin1().constData()).isValid();
    if (latin1 || cp1252 || !known) {
        if (FitsLatin1(text))
            return cp1252 ? MailCharset(Kind::Windows1252, name)
                          : MailCharset(Kind::Latin1, latin1 ? name : QStringLiteral("ISO-8859-1"));
        if (Fits1252(text))
            return MailCharset(Kind::Windows1252, cp1252 ? name : QStringLiteral("windows-1252"));
        return MailCharset(Kind::Utf8, QStringLiteral("UTF-8"));
    }
    const auto enc = QStringConverter::encodingForName(name.toLatin1().constData());
    if (enc && *enc == QStringConverter::Utf8)
        return MailCharset(Kind::Utf8, name);
    if (Holds(name, text, nullptr))
        return MailCharset(Kind::Named, name);
    return MailCharset(Kind::Utf8, QStringLiteral("UTF-8"));
}

QByteArray MailCharset::encode(QStringView text) const
{
    switch (m_kind) {
    case Kind::Latin1:
        return text.toLatin1();
    case Kind::Windows1252:
        return ToAnsi(text.toString());
    case Kind::Utf8:
        return text.toUtf8();
    case Kind::Named:
        break;
    }
    QStringEncoder encoder(m_label.toLatin1().constData());
    return encoder(text);
}

QList<int> MailCharset::byteLengths(QStringView text) const
{
    QList<int> lengths(text.size(), 0);
    if (m_kind == Kind::Latin1 || m_kind == Kind::Windows1252) {
        lengths.fill(1);
        return lengths;
    }
    QStringEncoder encoder(m_kind == Kind::Utf8 ? "UTF-8" : m_label.toLatin1().constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        lengths[i] = int(QByteArray(encoder(text.mid(i, pair ? 2 : 1))).size());
        if (pair)
            ++i;
    }
    return lengths;
}

bool Is8Bit(const QByteArray &bytes)
{
    for (char b : bytes)
        if (static_cast<unsigned char>(b) > 126)
            return true;
    return false;
}

} // namespace mime
