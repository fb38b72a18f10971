// EDesCipher: stages of Crypto++'s FIPS 46-3 DES joined by the word exchanges of the protocol.
#include "telephony/util/EDesCipher.h"

#include <cryptopp/des.h>
#include <cryptopp/osrng.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The DES block and each DES key are 8 bytes; each 8-byte slice of the key buffer is one stage's
// key.
constexpr std::size_t kBlock = 8;

std::unique_ptr<CryptoPP::BlockTransformation> Stage(const std::uint8_t *key, bool encrypt)
{
    if (encrypt)
        return std::make_unique<CryptoPP::DES::Encryption>(key, kBlock);
    return std::make_unique<CryptoPP::DES::Decryption>(key, kBlock);
}

// Exchanges the second word of each block with the first word of the next block.
void ExchangeWords(std::uint8_t *unit, std::size_t blocks)
{
    // The swapped ranges never overlap (bytes 4 to 7 of block b, bytes 0 to 3 of block b+1), so
    // the exchange is its own inverse; one block swaps nothing.
    for (std::size_t b = 0; b + 1 < blocks; ++b)
        std::swap_ranges(unit + b * kBlock + 4, unit + b * kBlock + 8, unit + (b + 1) * kBlock);
}

} // namespace

EDesCipher::EDesCipher(int type) : m_type(type)
{
    switch (type) {
    case 0: m_unitLength = 8; break;
    case 1: m_unitLength = 24; break;
    case 2: m_unitLength = 16; break;
    default: throw std::invalid_argument("EDesCipher: unknown type");
    }
    // Zeroed key of unit length: 8 bytes (K1), 24 (K1 K2 K3) or 16 (K1 K2).
    m_key.CleanNew(m_unitLength);
}

// The key, the schedules (inside Crypto++'s objects) and the outputs are SecBlocks,
// which are overwritten with zeros when released.
EDesCipher::~EDesCipher() = default;

void EDesCipher::SetupKeys(bool encrypt)
{
    const std::uint8_t *k1 = m_key.data();
    const std::uint8_t *k2 = m_key.data() + 8;
    const std::uint8_t *k3 = m_key.data() + 16;
    // Every stage is cleared first, so type 0 has only stage 0 and ProcessUnit stops at the first
    // empty one; keys written into KeyBuffer take effect on the next call.
    for (auto &stage : m_stage)
        stage.reset();
    switch (m_type) {
    case 0:
        m_stage[0] = Stage(k1, encrypt);
        break;
    case 1:
        // Decrypting reverses the order: D K3, E K2, D K1 undo E K1, D K2, E K3, and each exchange
        // between them undoes itself.
        m_stage[0] = Stage(encrypt ? k1 : k3, encrypt);
        m_stage[1] = Stage(k2, !encrypt);
        m_stage[2] = Stage(encrypt ? k3 : k1, encrypt);
        break;
    case 2:
        m_stage[0] = Stage(k1, encrypt);
        m_stage[1] = Stage(k2, !encrypt);
        m_stage[2] = Stage(k1, encrypt);
        break;
    }
}

void EDesCipher::ProcessUnit(std::uint8_t *unit) const
{
    const std::size_t blocks = m_unitLength / kBlock;
    for (std::size_t s = 0; s < 3 && m_stage[s]; ++s) {
        // Exchanges come only between stages, never before the first or after the last.
        if (s > 0)
            ExchangeWords(unit, blocks);
        for (std::size_t b = 0; b < blocks; ++b)
            m_stage[s]->ProcessBlock(unit + b * kBlock);
    }
}

const std::uint8_t *EDesCipher::Run(bool encrypt, const std::uint8_t *input, std::size_t &length,
                                    CryptoPP::SecByteBlock &output)
{
    const std::size_t given = length;
    // For type 1, 30 bytes round to 48 (two 24-byte units); 0 stays 0 and yields only the trailing
    // zero byte.
    length = (length + m_unitLength - 1) / m_unitLength * m_unitLength;
    // CleanNew zeroes the block, which gives the padding past the given bytes and the terminating
    // zero byte.
    output.CleanNew(length + 1);
    // A null input enciphers only zeros of the rounded length.
    if (input && given > 0)
        std::memcpy(output.data(), input, given);
    SetupKeys(encrypt);
    for (std::size_t at = 0; at < length; at += m_unitLength)
        ProcessUnit(output.data() + at);
    output[length] = 0;
    return output.data();
}

const std::uint8_t *EDesCipher::Encrypt(const std::uint8_t *input, std::size_t &length)
{
    // Separate output blocks keep a Decrypt result valid across an Encrypt and the other way
    // round.
    return Run(true, input, length, m_encrypted);
}

const std::uint8_t *EDesCipher::Decrypt(const std::uint8_t *input, std::size_t &length)
{
    return Run(false, input, length, m_decrypted);
}

void EDesCipher::GenerateRandomKey()
{
    CryptoPP::AutoSeededRandomPool rng;
    // Fills every byte of the key buffer, UnitLength() bytes.
    rng.GenerateBlock(m_key.data(), m_key.size());
}
