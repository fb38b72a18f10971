// CIOBuffer: the block of a kit buffer, appending and consuming its bytes.
#include "telephony/net/serverkit/CIOBuffer.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

// Allocates the block: at kMappedFrom (32 KiB) or more it is mapped anonymously and unmapped on
// release, smaller blocks come from new[], and a borrowed block is neither allocated nor freed.
// Each constructor charges its meter, and the destructor discharges the same amount. Consuming
// slides the remaining bytes to the front and moves the scanned mark back with them.
CIOBuffer::CIOBuffer(size_t capacity, std::shared_ptr<CBufferMeter> meter)
    : m_capacity(capacity), m_bMapped(capacity >= kMappedFrom), m_charge(int64_t(capacity)),
      m_meter(std::move(meter))
{
    if (m_bMapped) {
        void* block = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        m_pData = static_cast<char*>(block);
    } else {
        // A zero capacity still gets one byte, so m_pData is never null.
        m_pData = new char[capacity ? capacity : 1];
    }
    if (m_meter)
        m_meter->Charge(m_charge);
}

CIOBuffer::CIOBuffer(const char* bytes, size_t length, std::shared_ptr<CBufferMeter> meter, int64_t charge)
    : m_pData(const_cast<char*>(bytes)), m_capacity(length), m_bMapped(false), m_bOwned(false), m_charge(charge),
      m_used(length), m_meter(std::move(meter))
{
    if (m_meter)
        m_meter->Charge(m_charge);
}

CIOBuffer::~CIOBuffer()
{
    if (m_bOwned && m_bMapped)
        munmap(m_pData, m_capacity);
    else if (m_bOwned)
        delete[] m_pData;
    if (m_meter)
        m_meter->Discharge(m_charge);
}

void CIOBuffer::AddData(const char* bytes, size_t length)
{
    if (length > GetSpace())
        throw CKitException("CIOBuffer::AddData()", "Not enough space in buffer");
    std::memcpy(m_pData + m_used, bytes, length);
    m_used += length;
}

void CIOBuffer::Use(size_t length)
{
    if (length > GetSpace())
        throw CKitException("CIOBuffer::Use()", "Not enough space in buffer");
    m_used += length;
}

void CIOBuffer::ConsumeAndRemove(size_t length)
{
    // Consuming as much as is used, or more, empties the buffer.
    if (length >= m_used) {
        Empty();
        return;
    }
    std::memmove(m_pData, m_pData + length, m_used - length);
    m_used -= length;
    // The mark moves with the bytes: 100 scanned becomes 70 after dropping 30, and 0 after
    // dropping 120 of 150 used.
    m_scanned = m_scanned > length ? m_scanned - length : 0;
    m_readerState.reset(); // it spoke of bytes that are gone
}
