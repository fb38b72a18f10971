// VaneCallParams: typed access to the parameters of a binary message.
#include "telephony/net/VaneCallParams.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>
#include <new>

namespace {
// Returned where an index is out of range or holds no data, so these getters hand back a pointer
// rather than null.
const char kEmpty[8] = {};
}

VaneCallParams::~VaneCallParams() = default;

int32_t VaneCallParams::SetBytes(int index, const void* bytes, int32_t length)
{
    if (!Valid(index))
        return -1;
    // The slot is cleared first, so a failed allocation leaves it empty, and a length of 0 or less
    // leaves it empty with result 0.
    m_data[index].reset();
    m_length[index] = 0;
    if (length <= 0)
        return 0;
    char* buffer = new (std::nothrow) char[length];
    if (!buffer)
        return -1;
    // Null bytes with a positive length give a zero-filled block of that length.
    if (bytes)
        std::memcpy(buffer, bytes, length);
    else
        std::memset(buffer, 0, length);
    m_data[index].reset(buffer);
    m_length[index] = length;
    return 0;
}

const char* VaneCallParams::GetBytes(int index) const
{
    if (!Valid(index) || !m_data[index])
        return kEmpty;
    return m_data[index].get();
}

int32_t VaneCallParams::GetLength(int index) const
{
    return Valid(index) ? m_length[index] : 0;
}

int32_t VaneCallParams::SetInt(int index, int32_t value)
{
    uint8_t b[4];
    const auto u = static_cast<uint32_t>(value);
    // Least significant byte first, whatever the host order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(u >> (8 * i));
    return SetBytes(index, b, 4);
}

int32_t VaneCallParams::GetInt(int index, int32_t defaultValue) const
{
    // Only a block of exactly 4 bytes is read as an int; any other length, including none, gives
    // defaultValue.
    if (GetLength(index) != 4)
        return defaultValue;
    const auto* b = reinterpret_cast<const uint8_t*>(m_data[index].get());
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(b[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

int32_t VaneCallParams::SetDouble(int index, double value)
{
    uint64_t u;
    // The IEEE bit pattern is copied whole and stored least significant byte first, just as SetInt
    // does.
    std::memcpy(&u, &value, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<uint8_t>(u >> (8 * i));
    return SetBytes(index, b, 8);
}

double VaneCallParams::GetDouble(int index) const
{
    if (GetLength(index) != 8)
        return 0.0;
    const auto* b = reinterpret_cast<const uint8_t*>(m_data[index].get());
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= uint64_t(b[i]) << (8 * i);
    double value;
    std::memcpy(&value, &u, 8);
    return value;
}

int32_t VaneCallParams::SetText(int index, const char* text)
{
    if (!text)
        return SetBytes(index, nullptr, 0);
    // The narrow text is read as windows-1252 and stored as UTF-16, so SetText and SetWideText
    // fill a slot the same way.
    QStringDecoder decode("windows-1252");
    const QString wide = decode(QByteArrayView(text, qsizetype(std::strlen(text))));
    return SetWideText(index, reinterpret_cast<const char16_t*>(wide.utf16()));
}

int32_t VaneCallParams::SetWideText(int index, const char16_t* text)
{
    if (!text)
        return SetBytes(index, nullptr, 0);
    size_t n = 0;
    while (text[n])
        ++n;
    // The terminator is stored too: "abc" takes 2 * (3 + 1) = 8 bytes.
    const size_t bytes = 2 * (n + 1);
    // The limit keeps the size within the int32_t length that SetBytes takes.
    if (bytes > 0x7FFFFFFF)
        return -1;
    auto buffer = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
    if (!buffer)
        return -1;
    for (size_t i = 0; i <= n; ++i) {
        buffer[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        buffer[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return SetBytes(index, buffer.get(), static_cast<int32_t>(bytes));
}

const char* VaneCallParams::GetText(int index)
{
    if (!Valid(index))
        return kEmpty;
    // The text of an earlier GetText on this index is freed here, so a returned pointer lasts only
    // until the next GetText on the same index or Clear.
    m_text[index].reset();
    if (!m_data[index])
        return kEmpty;
    const auto* b = reinterpret_cast<const uint8_t*>(m_data[index].get());
    QString wide;
    // Pairs are read low byte first until a zero unit or the end of the block; an odd last byte is
    // ignored.
    for (int32_t i = 0; i + 1 < m_length[index]; i += 2) {
        const char16_t c = char16_t(b[i] | (b[i + 1] << 8));
        if (!c)
            break;
        wide.append(QChar(c));
    }
    QStringEncoder encode("windows-1252");
    const QByteArray ansi = encode(wide);
    char* text = new (std::nothrow) char[ansi.size() + 1];
    // Unlike the other getters, an allocation failure here returns null.
    if (!text)
        return nullptr;
    std::memcpy(text, ansi.constData(), ansi.size());
    text[ansi.size()] = 0;
    m_text[index].reset(text);
    return text;
}

void VaneCallParams::Clear()
{
    for (int i = 0; i < kCount; ++i) {
        m_data[i].reset();
        m_length[i] = 0;
        m_text[i].reset();
    }
}
