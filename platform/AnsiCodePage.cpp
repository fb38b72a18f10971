// The system's ANSI code page by table: Latin-1 but for 0x80..0x9F.
#include "platform/AnsiCodePage.h"

namespace {

// Windows-1252 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

char16_t AnsiToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80] ? kHigh[byte - 0x80] : char16_t(byte);
    return byte;
}

char UnicodeToAnsi(char16_t unit)
{
    // Below 0x80 and from 0xA0 to 0xFF the code page and Latin-1 agree, so the unit is its own
    // byte.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    // The control characters of the five empty bytes go back to those bytes, so they survive a
    // round trip.
    if (unit < 0xA0 && kHigh[unit - 0x80] == 0)
        return static_cast<char>(unit);
    // A table search finds the byte, e.g. U+20AC gives 0x80.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == unit)
            return static_cast<char>(0x80 + i);
    return '?';
}

QString FromAnsi(QByteArrayView bytes)
{
    // Every byte gives exactly one UTF-16 unit, so the string is sized once and filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (char byte : bytes)
        *out++ = QChar(AnsiToUnicode(static_cast<unsigned char>(byte)));
    return text;
}

QByteArray ToAnsi(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (QChar unit : text)
        *out++ = UnicodeToAnsi(unit.unicode());
    return bytes;
}

bool IsAnsiText(QStringView text)
{
    for (QChar unit : text)
        if (UnicodeToAnsi(unit.unicode()) == '?' && unit != u'?')
            return false;
    return true;
}
