// The charset each mail text goes out in, and its bytes under it.
#include "desk/mail/MimeCodePage.h"

#include "platform/AnsiCodePage.h"

#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

namespace mime {

namespace {

// Code units 0x80 to 0x9F. Both the Latin-1 test and the 1252 test reject them, so a text holding
// one goes out in UTF-8 unless another known charset was asked for and holds it.
bool IsC1(char16_t c) { return c >= 0x80 && c <= 0x9F; }

// True only when every UTF-16 unit is at most 0xFF and outside the C1 range. An empty text fits.
bool FitsLatin1(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF || IsC1(c.unicode()))
            return false;
    return true;
}

bool Fits1252(QStringView text)
{
    // C1 controls, and the five bytes the code page leaves empty with them:
    // readers cannot decode those under the windows-1252 label.
    for (const QChar c : text)
        if (IsC1(c.unicode()))
            return false;
    return IsAnsiText(text);
}

// Names of ISO-8859-1 and of Windows-1252, which mail readers take for the same.
bool NamesLatin1(const QString &name)
{
    // Unknown names give an empty optional, which counts as not Latin-1. Aliases the converter
    // resolves, such as "latin1" in any case, count as Latin-1.
    const auto enc = QStringConverter::encodingForName(name.toLatin1().constData());
    return enc && *enc == QStringConverter::Latin1;
}

bool Names1252(const QString &name)
{
    // Only these two spellings match, ignoring case. Any other spelling of the code page is judged
    // by the converter like any other name.
    return name.compare(QLatin1String("windows-1252"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("cp1252"), Qt::CaseInsensitive) == 0;
}

// A charset the converter knows, with characters that round-trip through it.
bool Holds(const QString &name, QStringView text, QByteArray *bytes)
{
    QStringEncoder encoder(name.toLatin1().constData());
    // A charset Qt cannot build an encoder for never holds the text.
    if (!encoder.isValid())
        return false;
    const QByteArray encoded = encoder(text);
    QStringDecoder decoder(name.toLatin1().constData());
    // The charset is rejected on an encoder error or when decoding gives back a different text.
    // The comparison also catches characters that the charset silently replaced with a substitute.
    if (encoder.hasError() || QString(decoder(encoded)) != text)
        return false;
    if (bytes)
        *bytes = encoded;
    return true;
}

} // namespace

MailCharset MailCharset::ForText(QStringView text, const QString &charSet)
{
    const QString name = charSet.trimmed();
    const bool latin1 = NamesLatin1(name), cp1252 = Names1252(name);
    const bool known = !name.isEmpty() && QStringEncoder(name.toLatin1().constData()).isValid();
    // Latin-1 names, 1252 names and unknown names share one ladder: Latin-1 first, then
    // Windows-1252, then UTF-8. Example: "café" under "latin1" gives Kind::Latin1 labelled
    // "latin1". A character above 0xFF under the same setting moves on to Fits1252.
    if (latin1 || cp1252 || !known) {
        if (FitsLatin1(text))
            return cp1252 ? MailCharset(Kind::Windows1252, name)
                          : MailCharset(Kind::Latin1, latin1 ? name : QStringLiteral("ISO-8859-1"));
        if (Fits1252(text))
            return MailCharset(Kind::Windows1252, cp1252 ? name : QStringLiteral("windows-1252"));
        return MailCharset(Kind::Utf8, QStringLiteral("UTF-8"));
    }
    const auto enc = QStringConverter::encodingForName(name.toLatin1().constData());
    // A UTF-8 name keeps the caller's spelling and skips the round-trip test.
    if (enc && *enc == QStringConverter::Utf8)
        return MailCharset(Kind::Utf8, name);
    // Any other known charset must round-trip the whole text. A single character it lacks sends
    // the entire text to UTF-8.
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
        return ToAnsi(text);
    case Kind::Utf8:
        return text.toUtf8();
    case Kind::Named:
        break;
    }
    // The encoder is built anew from the label on each call, so no state carries over between
    // calls.
    QStringEncoder encoder(m_label.toLatin1().constData());
    return encoder(text);
}

QList<int> MailCharset::byteLengths(QStringView text) const
{
    QList<int> lengths(text.size(), 0);
    // Single-byte kinds need no encoder: each UTF-16 unit is one byte.
    if (m_kind == Kind::Latin1 || m_kind == Kind::Windows1252) {
        lengths.fill(1);
        return lengths;
    }
    // A Utf8 label may be the caller's own spelling, so its encoder is built from the fixed name.
    QStringEncoder encoder(m_kind == Kind::Utf8 ? "UTF-8" : m_label.toLatin1().constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // Each character is encoded alone, a surrogate pair as one, so its length lands at the
        // pair's first index and the second stays 0. Example: "é" gives 2 under UTF-8.
        lengths[i] = int(QByteArray(encoder(text.mid(i, pair ? 2 : 1))).size());
        if (pair)
            ++i;
    }
    return lengths;
}

bool Is8Bit(const QByteArray &bytes)
{
    // The limit is 126, so DEL (127) counts as 8-bit along with every byte from 128. A body of
    // bytes 0 to 126 only goes as "7bit".
    for (char b : bytes)
        if (static_cast<unsigned char>(b) > 126)
            return true;
    return false;
}

} // namespace mime
