// VaneFrameCodec: binary frames of the transport (markers, byte stuffing, checksum, 20 parameters).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class VaneCallParams;

// On the wire: 0xEF, the stuffed body, 0xEE. Body (little-endian): reserved,
// kind (1 notify, 2 request, 3 reply), sequence, code, then 20 parameters as
// u32 length + bytes, then the checksum: low byte of sum(b[i] + i + 1).
// Stuffing: 0xEF -> ED EC, 0xEE -> ED EB, 0xED -> ED ED.
struct VaneFrameHeader {
    uint32_t reserved = 0;
    uint32_t kind = 0;
    uint32_t sequence = 0;
    uint32_t code = 0;
};

class VaneFrameCodec {
public:
    static constexpr uint8_t kStart = 0xEF;
    static constexpr uint8_t kEnd = 0xEE;
    static constexpr uint8_t kEscape = 0xED;
    static constexpr size_t kHeaderSize = 16;
    static constexpr uint32_t kKindNotify = 1;
    static constexpr uint32_t kKindRequest = 2;
    static constexpr uint32_t kKindReply = 3;

    static uint8_t Checksum(const uint8_t* bytes, size_t length);
    // The whole frame, markers included; false when memory runs out.
    static bool Build(const VaneFrameHeader& header, const VaneCallParams* params, std::string& frame);
    // Unstuffs in place; false for a bad pair (0xED before anything but EB, EC, ED).
    // A lone 0xED at the end is dropped.
    static bool Unstuff(uint8_t* bytes, size_t& length);
    // Reads header and parameters of an unstuffed body (checksum removed).
    // False when the body is shorter than the header or a length runs past its end.
    static bool ParseBody(const uint8_t* body, size_t length, VaneFrameHeader& header, VaneCallParams& params);
};
