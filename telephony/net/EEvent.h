// EEvent: a Win32-style event (auto or manual reset) with a timed wait.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "telephony/net/ESyncObject.h"

class EEvent {
public:
    explicit EEvent(bool manualReset, bool initiallySet = false);
    EEvent(const EEvent&) = delete;
    EEvent& operator=(const EEvent&) = delete;

    void Set();
    void Reset();
    // True when the event was set within the time-out; an auto-reset event is
    // then reset again. Never runs an event loop.
    bool Wait(uint32_t timeoutMs = INFINITE_WAIT);
    bool IsSet();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    const bool m_bManualReset;
    bool m_bSet;
};
