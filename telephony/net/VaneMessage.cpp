// VaneMessage: the copied bytes of one block.
#include "telephony/net/VaneMessage.h"

#include <cstring>
#include <new>

VaneMessage::~VaneMessage() = default;

int32_t VaneMessage::SetData(const char* bytes, uint32_t length)
{
    // The old bytes go first, so a failure leaves the message empty. A zero length still allocates
    // one byte, so Data is non-null after success.
    m_pData.reset();
    m_dwLength = 0;
    char* buffer = new (std::nothrow) char[length ? length : 1];
    if (!buffer)
        return -1;
    if (length)
        std::memcpy(buffer, bytes, length);
    m_pData.reset(buffer);
    m_dwLength = length;
    return 0;
}
