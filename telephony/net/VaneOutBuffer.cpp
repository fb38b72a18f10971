// VaneOutBuffer: completing a served connection's message once it is written or dropped.
#include "telephony/net/VaneOutBuffer.h"

#include <utility>

#include "telephony/net/VaneMessageOut.h"

VaneOutBuffer::VaneOutBuffer(VaneMessageOut* message, std::shared_ptr<CBufferMeter> meter)
    : CIOBuffer(message->Data(), message->Length(), std::move(meter), int64_t(message->Length()) + kOverhead),
      m_pMessage(message)
{
}

VaneOutBuffer::~VaneOutBuffer()
{
    if (!m_bWritten) {
        m_pMessage->m_lResult = -1;
        m_pMessage->m_evCompleted.Set();
    }
    Release(m_pMessage);
}

// The message stays until the buffer goes: the buffer shows its bytes.
void VaneOutBuffer::Written()
{
    if (!std::exchange(m_bWritten, true))
        m_pMessage->m_evCompleted.Set();
}
