// VaneHeldBytes: charging, discharging, and giving memory back after a burst.
#include "telephony/net/VaneHeldBytes.h"

#include <malloc.h>
#include <mutex>

#include "telephony/net/VaneSteadyMs.h"

void VaneHeldBytes::Charge(int64_t bytes)
{
    // The high-water mark only rises: the loop stops once it holds this total or more, whichever
    // thread stored it.
    const int64_t now = m_held.fetch_add(bytes) + bytes;
    int64_t high = m_highWater.load();
    while (now > high && !m_highWater.compare_exchange_weak(high, now)) {
    }
}

void VaneHeldBytes::Discharge(int64_t bytes)
{
    const int64_t now = m_held.fetch_sub(bytes) - bytes;
    m_freed += bytes;
    int64_t high = m_highWater.load();
    // After a 40 MiB peak, dropping to 10 MiB gives memory back. The compare-exchange lets one
    // thread do it and resets the peak to what is held.
    if (high < kGiveBackAfter || now > high / 4)
        return;
    // One thread gives back; the burst starts anew from here.
    if (m_highWater.compare_exchange_strong(high, now < 0 ? 0 : now))
        GiveBack();
}

bool VaneHeldBytes::GiveBackIfDue()
{
    const int64_t now = VaneSteadyMs();
    int64_t next = m_nextLookMs.load();
    // The compare-exchange lets one thread look per kGiveBackEveryMs, and every other caller
    // returns false.
    if (now < next || !m_nextLookMs.compare_exchange_strong(next, now + kGiveBackEveryMs))
        return false;
    const int64_t freed = m_freed.load();
    if (freed < kGiveBackOnLook && !(freed > 0 && m_held.load() == 0))
        return false;
    m_highWater = m_held.load();
    GiveBack();
    return true;
}

void VaneHeldBytes::GiveBack()
{
    m_freed = 0;
    // malloc_trim(0) returns the allocator's free memory to the system.
    malloc_trim(0);
    ++m_giveBacks;
}

void VaneHeldBytes::FixAllocatorThresholds()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, kAllocatorThreshold);
        mallopt(M_TRIM_THRESHOLD, kAllocatorThreshold);
    });
}
