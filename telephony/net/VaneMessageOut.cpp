// VaneMessageOut: the send cursor starts at the copied bytes.
#include "telephony/net/VaneMessageOut.h"

VaneMessageOut::~VaneMessageOut()
{
    m_pCursor = nullptr;
    m_dwRemaining = 0;
}

int32_t VaneMessageOut::SetData(const char* bytes, uint32_t length)
{
    if (VaneMessage::SetData(bytes, length) != 0)
        return -1;
    m_pCursor = m_pData.get();
    m_dwRemaining = length;
    return 0;
}
