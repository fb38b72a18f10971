// EEvent: mutex and condition variable standing in for a Win32 event.
#include "telephony/net/EEvent.h"

#include <chrono>

// With manual reset, a Set wakes every waiter and stays set until Reset is called. With auto
// reset, a single successful Wait takes the signal.
EEvent::EEvent(bool manualReset, bool initiallySet) : m_bManualReset(manualReset), m_bSet(initiallySet)
{
}

void EEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_bSet = true;
    }
    // Notifying after the lock is released means woken threads do not block right away on the
    // mutex.
    if (m_bManualReset)
        m_cond.notify_all();
    else
        m_cond.notify_one();
}

void EEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_bSet = false;
}

// Returns false on time-out. With auto reset, a successful wait clears the flag while still
// holding the lock, so only one waiter gets through each Set.
bool EEvent::Wait(uint32_t timeoutMs)
{
    std::unique_lock lock(m_mutex);
    if (timeoutMs == INFINITE_WAIT) {
        m_cond.wait(lock, [this] { return m_bSet; });
    } else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_bSet; })) {
        return false;
    }
    if (!m_bManualReset)
        m_bSet = false;
    return true;
}

bool EEvent::IsSet()
{
    std::lock_guard lock(m_mutex);
    return m_bSet;
}
