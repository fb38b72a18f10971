// VaneMessageOut: an outgoing message with its send cursor, result and completion event.
#pragma once

#include <atomic>

#include "telephony/net/EEvent.h"
#include "telephony/net/VaneMessage.h"

class VaneMessageOut : public VaneMessage {
public:
    VaneMessageOut() = default;
    ~VaneMessageOut() override;
    int32_t SetData(const char* bytes, uint32_t length) override;

    EEvent m_evCompleted{false};
    // -1 when the connection refused the message; otherwise 0.
    std::atomic<int32_t> m_lResult{0};
    const char* m_pCursor = nullptr;
    uint32_t m_dwRemaining = 0;
    // When a served connection queued it (steady clock, ms).
    int64_t m_queuedMs = 0;
};
