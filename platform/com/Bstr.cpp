// BSTR allocation and the conversions to Qt and to the ANSI code page.
#include "platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>

BSTR SysAllocStringLen(const OLECHAR *text, std::uint32_t length)
{
    auto *block = static_cast<char *>(std::malloc(sizeof(std::uint32_t) + (std::size_t(length) + 1) * 2));
    if (!block)
        return nullptr;
    const std::uint32_t bytes = length * 2;
    std::memcpy(block, &bytes, sizeof bytes);
    auto *chars = reinterpret_cast<OLECHAR *>(block + sizeof(std::uint32_t));
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text)
        return nullptr;
    std::uint32_t n = 0;
    while (text[n])
        ++n;
    return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<char *>(text) - sizeof(std::uint32_t));
}

std::uint32_t SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<char *>(text) - sizeof bytes, sizeof bytes);
    return bytes / 2;
}

namespace com {
namespace {

// Windows-1252 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t fromAnsi(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0)
        return kHigh[c - 0x80] ? kHigh[c - 0x80] : char16_t(c);
    return c;
}

char toAnsi(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    if (c < 0xA0 && kHigh[c - 0x80] == 0)
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

BSTR bstrFromQString(const QString &text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), std::uint32_t(text.size()));
}

QString qstringFromBstr(BSTR text)
{
    return text ? QString::fromUtf16(text, SysStringLen(text)) : QString();
}

QString qstringFromAnsi(const std::string &text)
{
    QString out;
    out.reserve(qsizetype(text.size()));
    for (unsigned char c : text)
        out += QChar(fromAnsi(c));
    return out;
}

std::string qstringToAnsi(const QString &text)
{
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (QChar c : text)
        out += toAnsi(c.unicode());
    return out;
}

std::string bstrToAnsi(BSTR text) { return qstringToAnsi(qstringFromBstr(text)); }

BSTR bstrFromAnsi(const std::string &text) { return bstrFromQString(qstringFromAnsi(text)); }

} // namespace com
