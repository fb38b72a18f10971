// Tests of binary frames: stuffing, checksum, body layout and malformed bodies.
#include <gtest/gtest.h>

#include <string>

#include "telephony/net/VaneCallParams.h"
#include "telephony/net/VaneFrameCodec.h"
#include "tests/telephony/net/NetTestSupport.h"

namespace {

// Turns int values into bytes, so rows can hold the marker values without char-literal escapes.
std::string Bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}

TEST(VaneFrameCodec, ChecksumOfAbc)
{
    const uint8_t abc[] = {0x61, 0x62, 0x63};
    // A fixed checksum for a known input pins the algorithm; any change to it must still produce
    // this value.
    EXPECT_EQ(VaneFrameCodec::Checksum(abc, 3), 0x2C);
}

TEST(VaneFrameCodec, EmptyFrameIs96BodyBytesPlusChecksum)
{
    std::string frame;
    // Without params the body is the 16 header bytes plus a 4-byte length for each of the 20
    // slots, 96 bytes, followed by one checksum byte.
    ASSERT_TRUE(VaneFrameCodec::Build({0, 1, 2, 3}, nullptr, frame));
    EXPECT_EQ(uint8_t(frame.front()), 0xEF);
    EXPECT_EQ(uint8_t(frame.back()), 0xEE);
    // The leading 0xEF and trailing 0xEE are excluded; Unstuff works in place and shortens length.
    size_t length = frame.size() - 2;
    auto* body = reinterpret_cast<uint8_t*>(frame.data() + 1);
    ASSERT_TRUE(VaneFrameCodec::Unstuff(body, length));
    EXPECT_EQ(length, 97u);
    EXPECT_EQ(VaneFrameCodec::Checksum(body, 96), body[96]);
}

TEST(VaneFrameCodec, MarkersAndEscapeAreStuffed)
{
    VaneCallParams p;
    // Each special byte becomes 0xED plus a second byte (EF to ED EC, EE to ED EB, ED to ED ED),
    // so these 4 bytes become 7.
    p.SetBytes(0, "\xEF\xEE\xED\x01", 4);
    std::string frame;
    ASSERT_TRUE(VaneFrameCodec::Build({}, &p, frame));
    // Slot 0 follows the 16 header bytes and its own 4 length bytes.
    EXPECT_EQ(frame.substr(1 + 20, 7), Bytes({0xED, 0xEC, 0xED, 0xEB, 0xED, 0xED, 0x01}));
    // Only the two markers appear unstuffed.
    EXPECT_EQ(frame.find(char(0xEF), 1), std::string::npos);
    EXPECT_EQ(frame.find(char(0xEE)), frame.size() - 1);
}

TEST(VaneFrameCodec, UnstuffTable)
{
    // A lone 0xED at the end is dropped and accepted, while 0xED followed by anything other than
    // EB, EC or ED fails the whole buffer.
    struct Row {
        const char* name;
        std::string in;
        bool ok;
        std::string out;
    } rows[] = {
        {"plain", "ab", true, "ab"},
        {"escape-escape", Bytes({0xED, 0xED}), true, Bytes({0xED})},
        {"escape-end", Bytes({0x01, 0xED, 0xEB}), true, Bytes({0x01, 0xEE})},
        {"escape-start", Bytes({0xED, 0xEC, 0x02}), true, Bytes({0xEF, 0x02})},
        {"lone-escape-at-end", Bytes({0x03, 0xED}), true, Bytes({0x03})},
        {"bad-pair", Bytes({0xED, 0x41}), false, ""},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string s = row.in;
        size_t length = s.size();
        // Unstuff rewrites s in place and updates length; the output is compared only on success.
        ASSERT_EQ(VaneFrameCodec::Unstuff(reinterpret_cast<uint8_t*>(s.data()), length), row.ok);
        if (row.ok) {
            EXPECT_EQ(s.substr(0, length), row.out);
        }
    }
}

TEST(VaneFrameCodec, RoundTripKeepsHeaderAndSlots)
{
    VaneCallParams p;
    // Marker bytes inside an int slot and inside the header's sequence check that stuffing covers
    // both the header and the slots and is fully reversed.
    p.SetInt(0, 0x00EFEEED);
    p.SetText(7, "hello");
    p.SetBytes(19, "\xEE", 1);
    std::string frame;
    ASSERT_TRUE(VaneFrameCodec::Build({0, 2, 0xEEEFEDED, 99}, &p, frame));
    VaneFrameHeader h;
    VaneCallParams q;
    ASSERT_TRUE(nettest::DecodeWireFrame(frame, h, q));
    EXPECT_EQ(h.kind, 2u);
    EXPECT_EQ(h.sequence, 0xEEEFEDEDu);
    EXPECT_EQ(h.code, 99u);
    EXPECT_EQ(q.GetInt(0, 0), 0x00EFEEED);
    EXPECT_STREQ(q.GetText(7), "hello");
    EXPECT_EQ(q.GetLength(19), 1);
    // An unset slot comes back empty.
    EXPECT_EQ(q.GetLength(1), 0);
}

TEST(VaneFrameCodec, MalformedBodiesAreRefused)
{
    const std::string header(16, '\0');
    // A header alone is accepted because later slots may be absent. A length field needs all 4
    // bytes, its value bytes must all be present, and 0xFFFFFFFF must not wrap around past the
    // end.
    struct Row {
        const char* name;
        std::string body;
        bool ok;
    } rows[] = {
        {"shorter-than-header", std::string(15, '\0'), false},
        {"header-only", header, true},
        {"partial-length-field", header + Bytes({1, 0}), false},
        {"length-past-end", header + Bytes({5, 0, 0, 0, 'a', 'b'}), false},
        {"huge-length", header + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), false},
        {"exact-length", header + Bytes({2, 0, 0, 0, 'a', 'b'}), true},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        VaneFrameHeader h;
        VaneCallParams p;
        EXPECT_EQ(VaneFrameCodec::ParseBody(reinterpret_cast<const uint8_t*>(row.body.data()), row.body.size(), h, p),
                  row.ok);
    }
}

} // namespace
