// VaneFrameCodec: building and reading binary frames.
#include "telephony/net/VaneFrameCodec.h"

#include <new>

#include "telephony/net/VaneCallParams.h"

namespace {

// Assembles four bytes little-endian: the bytes 01 02 00 00 give 0x0201, that is 513.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Appends unstuffed body bytes stuffed, keeping the running checksum.
class StuffedWriter {
public:
    explicit StuffedWriter(std::string& out) : m_out(out) {}
    // The checksum covers the unstuffed body bytes and their positions, counted from 0 at the
    // first body byte. Each byte is then written stuffed.
    void Put(uint8_t b)
    {
        m_sum = uint8_t(m_sum + b + m_position + 1);
        ++m_position;
        PutStuffed(b);
    }
    void PutU32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Put(uint8_t(v >> (8 * i)));
    }
    void PutBytes(const char* bytes, int32_t length)
    {
        for (int32_t i = 0; i < length; ++i)
            Put(uint8_t(bytes[i]));
    }
    // The checksum byte is stuffed like any body byte, but it does not add to the sum.
    void PutChecksum() { PutStuffed(m_sum); }

private:
    void PutStuffed(uint8_t b)
    {
        switch (b) {
        case VaneFrameCodec::kStart: m_out += char(0xED); m_out += char(0xEC); break;
        case VaneFrameCodec::kEnd: m_out += char(0xED); m_out += char(0xEB); break;
        case VaneFrameCodec::kEscape: m_out += char(0xED); m_out += char(0xED); break;
        default: m_out += char(b);
        }
    }
    std::string& m_out;
    uint8_t m_sum = 0;
    uint32_t m_position = 0;
};

} // namespace

// Sums each byte plus its position plus one, keeping the low byte. For the bytes {1, 2}: 0+1+0+1 =
// 2, then 2+2+1+1 = 6.
uint8_t VaneFrameCodec::Checksum(const uint8_t* bytes, size_t length)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum = uint8_t(sum + bytes[i] + i + 1);
    return sum;
}

bool VaneFrameCodec::Build(const VaneFrameHeader& header, const VaneCallParams* params, std::string& frame)
{
    // Unstuffed body size: the header, one checksum byte, and a u32 length per parameter slot plus
    // that slot's bytes.
    size_t body = kHeaderSize + 1;
    for (int i = 0; i < VaneCallParams::kCount; ++i)
        body += 4 + size_t(params ? params->GetLength(i) : 0);
    try {
        frame.clear();
        // In the worst case every body byte is escaped into two bytes, plus the two markers. With
        // this capacity reserved up front, the appends below need no further allocation, so a
        // bad_alloc can only surface here.
        frame.reserve(2 * body + 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    frame += char(kStart);
    StuffedWriter w(frame);
    w.PutU32(header.reserved);
    w.PutU32(header.kind);
    w.PutU32(header.sequence);
    w.PutU32(header.code);
    for (int i = 0; i < VaneCallParams::kCount; ++i) {
        const int32_t length = params ? params->GetLength(i) : 0;
        // Each slot writes its length, even when it is 0, so a parsed body always finds kCount
        // length fields.
        w.PutU32(uint32_t(length));
        if (length > 0)
            w.PutBytes(params->GetBytes(i), length);
    }
    w.PutChecksum();
    frame += char(kEnd);
    return true;
}

bool VaneFrameCodec::Unstuff(uint8_t* bytes, size_t& length)
{
    // Compacts in place: out never passes i, so bytes not yet read are never overwritten.
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] != kEscape) {
            bytes[out++] = bytes[i];
            continue;
        }
        if (i + 1 == length)
            break; // a lone escape at the end is dropped
        switch (bytes[++i]) {
        case 0xEB: bytes[out++] = kEnd; break;
        case 0xEC: bytes[out++] = kStart; break;
        case 0xED: bytes[out++] = kEscape; break;
        default: return false;
        }
    }
    length = out;
    return true;
}

bool VaneFrameCodec::ParseBody(const uint8_t* body, size_t length, VaneFrameHeader& header, VaneCallParams& params)
{
    if (length < kHeaderSize)
        return false;
    header.reserved = ReadU32(body);
    header.kind = ReadU32(body + 4);
    header.sequence = ReadU32(body + 8);
    header.code = ReadU32(body + 12);
    size_t offset = kHeaderSize;
    // The loop ends once the body is used up, so a body with fewer slots than kCount is accepted.
    // Bytes after the last slot are ignored.
    for (int slot = 0; offset < length && slot < VaneCallParams::kCount; ++slot) {
        if (length - offset < 4)
            return false;
        const uint32_t size = ReadU32(body + offset);
        offset += 4;
        if (size > length - offset)
            return false;
        // A slot of length 0 is left as params already holds it.
        if (size > 0 && params.SetBytes(slot, body + offset, int32_t(size)) != 0)
            return false;
        offset += size;
    }
    return true;
}
