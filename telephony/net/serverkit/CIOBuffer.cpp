// CIOBuffer: appending and consuming the bytes of a kit buffer.
#include "telephony/net/serverkit/CIOBuffer.h"

#include <cstring>

void CIOBuffer::AddData(const char* bytes, size_t length)
{
    if (length > GetSpace())
        throw CKitException("CIOBuffer::AddData()", "Not enough space in buffer");
    std::memcpy(m_pData.get() + m_used, bytes, length);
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
    if (length >= m_used) {
        m_used = 0;
        return;
    }
    std::memmove(m_pData.get(), m_pData.get() + length, m_used - length);
    m_used -= length;
}
