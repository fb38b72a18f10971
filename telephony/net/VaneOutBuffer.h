// VaneOutBuffer: an outgoing message on its way through the socket server's write queue.
#pragma once

#include "telephony/net/serverkit/CIOBuffer.h"

class VaneMessageOut;

// Holds the message (its reference passes) and a copy of its bytes. Written
// completes the message; a buffer let go unwritten (its socket closed first)
// completes it with m_lResult -1.
class VaneOutBuffer : public CIOBuffer {
public:
    explicit VaneOutBuffer(VaneMessageOut* message);
    ~VaneOutBuffer() override;
    void Written();

private:
    VaneMessageOut* m_pMessage;
};
