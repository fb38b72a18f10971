// EDesCipher: single DES and the library's two- and three-key constructions with word exchanges.
#pragma once

#include <cryptopp/cryptlib.h>
#include <cryptopp/secblock.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// Type 0: single DES over 8-byte units, key K1.
// Type 1: three blocks per 24-byte unit, stages K1 enc / K2 dec / K3 enc.
// Type 2: two blocks per 16-byte unit, stages K1 enc / K2 dec / K1 enc.
// Between the stages the second word of a block is exchanged with the first word of
// the next one; the server does the same, so the exchange is part of the protocol.
// Units are independent (no chaining). Decrypt undoes Encrypt.
class EDesCipher {
public:
    // Throws std::invalid_argument for a type other than 0, 1 and 2.
    explicit EDesCipher(int type);
    virtual ~EDesCipher();

    EDesCipher(const EDesCipher &) = delete;
    EDesCipher &operator=(const EDesCipher &) = delete;

    int Type() const { return m_type; }
    std::size_t UnitLength() const { return m_unitLength; }
    // The key: UnitLength() bytes, written by the caller after construction.
    std::uint8_t *KeyBuffer() { return m_key.data(); }

    // Rounds length up to whole units (stored back), copies the caller's length bytes
    // and pads the rest with zeros, and enciphers in place. The result holds length
    // bytes and a zero byte after them; it stays valid until the next Encrypt.
    const std::uint8_t *Encrypt(const std::uint8_t *input, std::size_t &length);
    const std::uint8_t *Decrypt(const std::uint8_t *input, std::size_t &length);

    // Fills the key from the system's random source.
    void GenerateRandomKey();

private:
    const std::uint8_t *Run(bool encrypt, const std::uint8_t *input, std::size_t &length,
                            CryptoPP::SecByteBlock &output);
    void SetupKeys(bool encrypt);
    void ProcessUnit(std::uint8_t *unit) const;

    int m_type;
    std::size_t m_unitLength;
    CryptoPP::SecByteBlock m_key;
    std::unique_ptr<CryptoPP::BlockTransformation> m_stage[3];
    CryptoPP::SecByteBlock m_encrypted;
    CryptoPP::SecByteBlock m_decrypted;
};
