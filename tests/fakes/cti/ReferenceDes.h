// ReferenceDes: the two- and three-key constructions composed from single DES, for checks.
#pragma once

#include <cryptopp/des.h>

#include <array>
#include <cstdint>
#include <vector>

// Written from the stage table, word by word, independently of EDesCipher: the
// unit is split into big-endian 32-bit words W0 W1 | W2 W3 [| W4 W5]; after stage 1
// and after stage 2 the words W1<->W2 (and W3<->W4) change places.
namespace ReferenceDes {

using Block = std::array<std::uint8_t, 8>;

inline Block Des(const std::uint8_t *key, const Block &in, bool encrypt)
{
    Block out{};
    if (encrypt)
        CryptoPP::DES::Encryption(key, 8).ProcessBlock(in.data(), out.data());
    else
        CryptoPP::DES::Decryption(key, 8).ProcessBlock(in.data(), out.data());
    return out;
}

inline std::vector<std::uint32_t> Words(const std::vector<Block> &blocks)
{
    std::vector<std::uint32_t> w;
    for (const Block &b : blocks)
        for (int h = 0; h < 2; ++h)
            w.push_back(std::uint32_t(b[4 * h]) << 24 | std::uint32_t(b[4 * h + 1]) << 16 |
                        std::uint32_t(b[4 * h + 2]) << 8 | b[4 * h + 3]);
    return w;
}

inline std::vector<Block> Blocks(const std::vector<std::uint32_t> &w)
{
    std::vector<Block> blocks(w.size() / 2);
    for (std::size_t i = 0; i < w.size(); ++i)
        for (int k = 0; k < 4; ++k)
            blocks[i / 2][4 * (i % 2) + k] = std::uint8_t(w[i] >> (24 - 8 * k));
    return blocks;
}

// keys: the stage keys in order; enc: the direction of each stage.
inline std::vector<std::uint8_t> Compose(const std::uint8_t *unit, std::size_t blocks,
                                         const std::array<const std::uint8_t *, 3> &keys,
                                         const std::array<bool, 3> &enc)
{
    std::vector<Block> b(blocks);
    for (std::size_t i = 0; i < blocks; ++i)
        for (int k = 0; k < 8; ++k)
            b[i][k] = unit[8 * i + k];
    for (int stage = 0; stage < 3; ++stage) {
        if (stage > 0) {
            auto w = Words(b);
            for (std::size_t i = 1; i + 1 < w.size(); i += 2)
                std::swap(w[i], w[i + 1]);
            b = Blocks(w);
        }
        for (auto &block : b)
            block = Des(keys[stage], block, enc[stage]);
    }
    std::vector<std::uint8_t> out;
    for (const auto &block : b)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

// Type 2: K1 enc, K2 dec, K1 enc over 16 bytes; key = K1 K2.
inline std::vector<std::uint8_t> Encrypt2(const std::uint8_t key[16], const std::uint8_t unit[16])
{
    return Compose(unit, 2, {key, key + 8, key}, {true, false, true});
}

inline std::vector<std::uint8_t> Decrypt2(const std::uint8_t key[16], const std::uint8_t unit[16])
{
    return Compose(unit, 2, {key, key + 8, key}, {false, true, false});
}

// Type 1: K1 enc, K2 dec, K3 enc over 24 bytes; decryption K3 dec, K2 enc, K1 dec.
inline std::vector<std::uint8_t> Encrypt1(const std::uint8_t key[24], const std::uint8_t unit[24])
{
    return Compose(unit, 3, {key, key + 8, key + 16}, {true, false, true});
}

inline std::vector<std::uint8_t> Decrypt1(const std::uint8_t key[24], const std::uint8_t unit[24])
{
    return Compose(unit, 3, {key + 16, key + 8, key}, {false, true, false});
}

} // namespace ReferenceDes
