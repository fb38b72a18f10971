// EDesCipher: single DES against published vectors, types 1 and 2 against a composition of single DES.
#include "telephony/util/EDesCipher.h"

#include "tests/fakes/cti/ReferenceDes.h"

#include "tests/telephony/cti/RowName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Turns each pair of hex digits into one byte. The loop needs two digits left, so a trailing odd
// digit is dropped: "0A1" gives {0x0A}. Every vector below has 16 digits, which gives one 8-byte
// block, and std::stoi throws on a pair that is not hex.
std::vector<std::uint8_t> FromHex(const std::string &hex)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Copies n bytes from a result pointer into a vector for comparison. The caller chooses n, and it
// may exceed the reported length, as where the byte after a 16-byte result is read.
std::vector<std::uint8_t> Bytes(const std::uint8_t *p, std::size_t n)
{
    return std::vector<std::uint8_t>(p, p + n);
}

// Keeps the low 8 bits of each generator output. The fixed seeds in the tests make every random
// key and unit the same on each run.
std::vector<std::uint8_t> RandomBytes(std::mt19937 &rng, std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    for (auto &b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

struct DesVector {
    const char *name, *key, *plain, *cipher;
};

// FIPS 46-3 examples, the NBS validation set (SP 500-20) and a widely published worked example.
const DesVector kVectors[] = {
    {"worked-example", "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"now-is-the", "0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"nbs-ip-1", "0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},
    {"nbs-key-1", "8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"nbs-sbox-1", "7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"parity-ignored", "0023456789ABCDEE", "4E6F772069732074", "3FA40E8A984D4815"},
};

// Each kVectors row runs as its own test, named by RowName, with type 0: one 8-byte key and 8-byte
// blocks.
class SingleDes : public ::testing::TestWithParam<DesVector> {};

TEST_P(SingleDes, MatchesPublishedVector)
{
    const DesVector &v = GetParam();
    EDesCipher des(0);
    const auto key = FromHex(v.key);
    // The key goes straight into the cipher's own buffer with no separate set-key call, so it must
    // be copied before Encrypt. The parity-ignored row differs from now-is-the only in the lowest
    // bit of its first and last key bytes, and it expects the same cipher text.
    std::memcpy(des.KeyBuffer(), key.data(), 8);
    const auto plain = FromHex(v.plain);
    std::size_t length = 8;
    EXPECT_EQ(Bytes(des.Encrypt(plain.data(), length), 8), FromHex(v.cipher));
    // A whole block needs no padding, so Encrypt leaves the length at 8 and the same variable
    // serves Decrypt.
    EXPECT_EQ(length, 8u);
    const auto cipher = FromHex(v.cipher);
    EXPECT_EQ(Bytes(des.Decrypt(cipher.data(), length), 8), plain);
}

INSTANTIATE_TEST_SUITE_P(Fips46, SingleDes, ::testing::ValuesIn(kVectors),
                         RowName());

// Type 2 takes a 16-byte key and 16-byte units, and type 1 a 24-byte key and 24-byte units; 50
// random rounds compare each direction with ReferenceDes.
TEST(EDesCipher, TypesOneAndTwoMatchTheStageTable)
{
    std::mt19937 rng(4711);
    for (int round = 0; round < 50; ++round) {
        EDesCipher two(2);
        const auto key2 = RandomBytes(rng, 16);
        std::memcpy(two.KeyBuffer(), key2.data(), 16);
        const auto unit2 = RandomBytes(rng, 16);
        std::size_t length = 16;
        EXPECT_EQ(Bytes(two.Encrypt(unit2.data(), length), 16),
                  ReferenceDes::Encrypt2(key2.data(), unit2.data()));
        // Decrypt is fed the same random unit, not the cipher text, so the reference checks each
        // direction on its own.
        EXPECT_EQ(Bytes(two.Decrypt(unit2.data(), length), 16),
                  ReferenceDes::Decrypt2(key2.data(), unit2.data()));

        EDesCipher one(1);
        const auto key1 = RandomBytes(rng, 24);
        std::memcpy(one.KeyBuffer(), key1.data(), 24);
        const auto unit1 = RandomBytes(rng, 24);
        length = 24;
        EXPECT_EQ(Bytes(one.Encrypt(unit1.data(), length), 24),
                  ReferenceDes::Encrypt1(key1.data(), unit1.data()));
        EXPECT_EQ(Bytes(one.Decrypt(unit1.data(), length), 24),
                  ReferenceDes::Decrypt1(key1.data(), unit1.data()));
    }
}

TEST(EDesCipher, DecryptUndoesEncryptPerUnit)
{
    std::mt19937 rng(17);
    for (int type : {0, 1, 2}) {
        EDesCipher des(type);
        const auto key = RandomBytes(rng, des.UnitLength());
        std::memcpy(des.KeyBuffer(), key.data(), key.size());
        const auto plain = RandomBytes(rng, des.UnitLength() * 3);
        std::size_t length = plain.size();
        // The cipher text is copied into a vector before Decrypt is called, so the comparison does
        // not depend on the returned pointer after the next call.
        const auto cipher = Bytes(des.Encrypt(plain.data(), length), plain.size());
        EXPECT_EQ(Bytes(des.Decrypt(cipher.data(), length), plain.size()), plain) << "type " << type;
    }
}

TEST(EDesCipher, TypeTwoMixesBothBlocks)
{
    EDesCipher des(2);
    std::memcpy(des.KeyBuffer(), "0123456789abcdef", 16);
    std::uint8_t challenge[16] = {};
    std::size_t length = 16;
    const auto first = Bytes(des.Encrypt(challenge, length), 17);
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(first[16], 0) << "a zero byte follows the result";
    // Byte 12 lies in the second 8-byte block. The expectations below need both output halves to
    // change, which would not hold if the two blocks were encrypted independently.
    challenge[12] ^= 1;
    const auto second = Bytes(des.Encrypt(challenge, length), 16);
    EXPECT_NE(std::vector(first.begin(), first.begin() + 8), std::vector(second.begin(), second.begin() + 8));
    EXPECT_NE(std::vector(first.begin() + 8, first.begin() + 16), std::vector(second.begin() + 8, second.end()));
}

// Only the caller's bytes are read; the rest of the last unit is zeros.
TEST(EDesCipher, ShortInputIsPaddedWithZeros)
{
    EDesCipher des(2);
    std::memcpy(des.KeyBuffer(), "0123456789abcdef", 16);
    std::vector<std::uint8_t> input(17, 0x5A);
    std::size_t length = 17;
    const std::uint8_t *result = des.Encrypt(input.data(), length);
    // 17 bytes round up to the next multiple of the 16-byte unit, which is 32.
    ASSERT_EQ(length, 32u);
    const auto cipher = Bytes(result, length);
    std::vector<std::uint8_t> padded(32, 0);
    std::fill(padded.begin(), padded.begin() + 17, 0x5A);
    EXPECT_EQ(std::vector(cipher.begin() + 16, cipher.end()),
              ReferenceDes::Encrypt2(des.KeyBuffer(), padded.data() + 16));
}

TEST(EDesCipher, RejectsUnknownType)
{
    // Both a type above 2 and a negative type throw from the constructor.
    EXPECT_THROW(EDesCipher(3), std::invalid_argument);
    EXPECT_THROW(EDesCipher(-1), std::invalid_argument);
}

} // namespace
