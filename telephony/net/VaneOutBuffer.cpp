// VaneOutBuffer: completing a served connection's message once it is written or dropped.
#include "telephony/net/VaneOutBuffer.h"

#include <utility>

#include "telephony/net/VaneMessageOut.h"

VaneOutBuffer::VaneOutBuffer(VaneMessageOut* message) : CIOBuffer(message->Length()), m_pMessage(message)
{
    AddData(message->Data(), message->Length());
}

VaneOutBuffer::~VaneOutBuffer()
{
    if (VaneMessageOut* message = std::exchange(m_pMessage, nullptr)) {
        message->m_lResult = -1;
        message->m_evCompleted.Set();
        Release(message);
    }
}

void VaneOutBuffer::Written()
{
    if (VaneMessageOut* message = std::exchange(m_pMessage, nullptr)) {
        message->m_evCompleted.Set();
        Release(message);
    }
}
