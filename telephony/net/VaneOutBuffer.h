// VaneOutBuffer: an outgoing message on its way through the socket server's write queue.
#pragma once

#include <memory>

#include "telephony/net/serverkit/CIOBuffer.h"

class VaneMessageOut;

// Holds the message (its reference passes) and shows its bytes, so that a
// queued message is held once; it is charged to the meter with what the
// message object holds. Written completes the message; a buffer let go
// unwritten (its socket closed first) completes it with m_lResult -1.
class VaneOutBuffer : public CIOBuffer {
public:
    // The message object and its queue entry, besides the bytes.
    static constexpr int64_t kOverhead = 256;

    VaneOutBuffer(VaneMessageOut* message, std::shared_ptr<CBufferMeter> meter);
    ~VaneOutBuffer() override;
    void Written();

private:
    VaneMessageOut* m_pMessage;
    bool m_bWritten = false;
};
