// BSTR allocation and the conversions to Qt and to the ANSI code page.
#include "platform/com/Bstr.h"

#include "platform/AnsiCodePage.h"

#include <cstdlib>
#include <cstring>

BSTR SysAllocStringLen(const OLECHAR *text, std::uint32_t length)
{
    // Block layout: a 4-byte byte count, then the UTF-16 units, then one zero unit. For a length
    // of 3 this is 4 + 4×2 = 12 bytes, with 6 in the prefix.
    auto *block = static_cast<char *>(std::malloc(sizeof(std::uint32_t) + (std::size_t(length) + 1) * 2));
    if (!block)
        return nullptr;
    const std::uint32_t bytes = length * 2;
    std::memcpy(block, &bytes, sizeof bytes);
    auto *chars = reinterpret_cast<OLECHAR *>(block + sizeof(std::uint32_t));
    // A null text gives a string of the asked length filled with zero units.
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    // The pointer handed out is past the prefix, so SysFreeString and SysStringLen step back 4
    // bytes to find it.
    return chars;
}

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text)
        return nullptr;
    // Counts units up to the first zero unit, which is not copied.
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
    // The prefix holds bytes, so halving it gives UTF-16 units: 6 gives 3.
    return bytes / 2;
}

namespace com {

BSTR bstrFromQString(const QString &text)
{
    // The length is the count of UTF-16 units, so a character outside the BMP takes two.
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), std::uint32_t(text.size()));
}

QString qstringFromBstr(BSTR text)
{
    // The length comes from the prefix, not the terminator, so zero units inside the string are
    // kept.
    return text ? QString::fromUtf16(text, SysStringLen(text)) : QString();
}

QString qstringFromAnsi(const std::string &text)
{
    QString out;
    out.reserve(qsizetype(text.size()));
    // Each byte is mapped on its own through the code page, one character per byte.
    for (unsigned char c : text)
        out += QChar(AnsiToUnicode(c));
    return out;
}

std::string qstringToAnsi(const QString &text)
{
    std::string out;
    out.reserve(std::size_t(text.size()));
    // Each UTF-16 unit becomes one byte through UnicodeToAnsi, so the result has as many bytes as
    // the string has units.
    for (QChar c : text)
        out += UnicodeToAnsi(c.unicode());
    return out;
}

std::string bstrToAnsi(BSTR text) { return qstringToAnsi(qstringFromBstr(text)); }

BSTR bstrFromAnsi(const std::string &text) { return bstrFromQString(qstringFromAnsi(text)); }

} // namespace com
