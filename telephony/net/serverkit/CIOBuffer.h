// CIOBuffer: the socket server kit's reference-counted read and write buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "telephony/net/EUnknown.h"
#include "telephony/net/VaneHeldBytes.h"

// The kit's error: a place and a message.
class CKitException : public std::runtime_error {
public:
    CKitException(std::string where, const std::string& message)
        : std::runtime_error(message), m_strWhere(std::move(where))
    {
    }
    const std::string& Where() const { return m_strWhere; }

private:
    std::string m_strWhere;
};

// Bytes of the blocks counted on it, from their allocation to their release.
using CBufferMeter = VaneHeldBytes;

// A block of fixed capacity with its used size and one user value (the
// protocol of a read buffer, -1 on a new buffer). A block larger than a
// usual read buffer (a grown one, a long message) is mapped apart from the
// heap, so that its memory goes back to the system when it is released
// instead of staying with the allocator: connections reset for room by the
// thousand would otherwise leave the heap in pieces past the held total. A buffer may also show
// bytes that another object owns (an outgoing message), so that they are
// held once; the meter is charged what the owner holds.
class CIOBuffer : public EUnknown {
public:
    static constexpr size_t kMappedFrom = 32 * 1024;
    // What a reader keeps about the bytes it looked at, beyond the scanned mark.
    class ReaderState {
    public:
        virtual ~ReaderState() = default;
    };

    explicit CIOBuffer(size_t capacity, std::shared_ptr<CBufferMeter> meter = {});
    // Shows length bytes owned elsewhere, which outlive the buffer; used whole.
    CIOBuffer(const char* bytes, size_t length, std::shared_ptr<CBufferMeter> meter, int64_t charge);
    ~CIOBuffer() override;

    char* GetBuffer() const { return m_pData; }
    size_t GetUsed() const { return m_used; }
    size_t GetSize() const { return m_capacity; }
    size_t GetSpace() const { return m_capacity - m_used; }
    // Appends; more than the space left is the kit's error.
    void AddData(const char* bytes, size_t length);
    void Use(size_t length);
    void Empty()
    {
        m_used = 0;
        m_scanned = 0;
        m_readerState.reset();
    }
    // Drops the first length bytes.
    void ConsumeAndRemove(size_t length);
    int32_t GetUserData() const { return m_lUserData; }
    void SetUserData(int32_t value) { m_lUserData = value; }
    // How many of the used bytes a reader has looked at without finding
    // what it looks for, so that the next look starts behind them.
    size_t GetScanned() const { return m_scanned; }
    void SetScanned(size_t scanned) { m_scanned = scanned; }
    ReaderState* GetReaderState() const { return m_readerState.get(); }
    void SetReaderState(std::unique_ptr<ReaderState> state) { m_readerState = std::move(state); }
    std::unique_ptr<ReaderState> TakeReaderState() { return std::move(m_readerState); }
    // What the buffer is charged to its meter.
    int64_t Charged() const { return m_charge; }

private:
    char* m_pData;
    size_t m_capacity;
    bool m_bMapped;
    bool m_bOwned = true;
    int64_t m_charge;
    size_t m_used = 0;
    size_t m_scanned = 0;
    int32_t m_lUserData = -1;
    std::shared_ptr<CBufferMeter> m_meter;
    std::unique_ptr<ReaderState> m_readerState;
};
