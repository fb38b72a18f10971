// EUnknown: reference counting of the transport objects.
#include "telephony/net/EUnknown.h"

EUnknown::~EUnknown() = default;

int32_t ExactIncrement(std::atomic<int32_t>& value)
{
    return value.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t ExactDecrement(std::atomic<int32_t>& value)
{
    // Release order so that the destroying thread sees every write made before.
    return value.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

int32_t ExactExchange(std::atomic<int32_t>& value, int32_t newValue)
{
    return value.exchange(newValue, std::memory_order_acq_rel);
}

int32_t AddRef(EUnknown* object)
{
    return ExactIncrement(object->m_lRef);
}

int32_t Release(EUnknown* object)
{
    // The decremented value is answered: reading the count again could touch
    // an object that another thread has just destroyed.
    const int32_t count = ExactDecrement(object->m_lRef);
    if (count == 0)
        delete object;
    return count;
}

bool AddRefIfAlive(EUnknown* object)
{
    int32_t count = object->m_lRef.load(std::memory_order_relaxed);
    while (count > 0) {
        if (object->m_lRef.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
            return true;
    }
    return false;
}
