// VaneAsyncRequest: one request waiting for its reply (sequence, reply block, wake-up event).
#pragma once

#include <atomic>
#include <cstdint>

#include "telephony/net/EEvent.h"
#include "telephony/net/EUnknown.h"

class VaneCallParams;

// The requester adds it to the framing's pending list, sends, waits, and
// removes it; the receiving side fills the reply block and completes it. A
// lost connection aborts it instead: the block stays empty and IsAborted()
// tells the requester to report failure (-1) rather than read an empty reply.
class VaneAsyncRequest : public EUnknown {
public:
    VaneAsyncRequest(uint32_t sequence, VaneCallParams* reply) : m_dwSequence(sequence), m_pReply(reply) {}

    bool Wait(uint32_t timeoutMs) { return m_event.Wait(timeoutMs); }
    void Complete()
    {
        m_bCompleted.store(true);
        m_event.Set();
    }
    void Abort()
    {
        m_bAborted.store(true);
        m_event.Set();
    }
    bool IsAborted() const { return m_bAborted.load(); }
    // Its reply came (the requester may have given up on it all the same).
    bool IsCompleted() const { return m_bCompleted.load(); }

    const uint32_t m_dwSequence;
    VaneCallParams* const m_pReply;

private:
    EEvent m_event{false};
    std::atomic<bool> m_bAborted{false};
    std::atomic<bool> m_bCompleted{false};
};
