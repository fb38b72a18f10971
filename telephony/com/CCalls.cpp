// Calls collection: count, item by position, enumerator, and the internal store.
#include "telephony/com/CCalls.h"

#include "telephony/com/CCall.h"
#include "telephony/com/Collection.h"

namespace pylonex {
HRESULT CCalls::get_Count(LONG *count)
{
    if (!count)
        return E_POINTER;
    *count = LONG(calls_.size());
    return S_OK;
}

// Index selects by position through atPosition, not by call id. Any index it rejects gives E_FAIL.
HRESULT CCalls::get_Item(LONG Index, ICall **call)
{
    if (!call)
        return E_POINTER;
    *call = nullptr;
    CCall *found = atPosition(calls_, Index);
    if (!found)
        return E_FAIL;
    found->AddRef();
    *call = found->iface();
    return S_OK;
}

HRESULT CCalls::get__NewEnum(IUnknown **enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = enumerateValues(calls_, iface());
    return S_OK;
}

CCall *CCalls::find(LONG callId) const
{
    // Ids are keyed as unsigned 32-bit values, so -1 is stored as 4294967295.
    auto it = calls_.find(std::uint32_t(callId));
    return it == calls_.end() ? nullptr : it->second;
}

// The collection always takes a reference of its own. An older call under the same id is released.
void CCalls::add(LONG callId, CCall *call)
{
    call->AddRef();
    CCall *&slot = calls_[std::uint32_t(callId)];
    if (slot && slot != call)
        slot->Release();
    slot = call;
}

void CCalls::remove(LONG callId)
{
    auto it = calls_.find(std::uint32_t(callId));
    if (it == calls_.end())
        return;
    CCall *call = it->second;
    calls_.erase(it);
    call->Release();
}

// The map is emptied before any Release runs, so code re-entered by a final release sees no calls.
void CCalls::clear()
{
    std::map<std::uint32_t, CCall *> gone;
    gone.swap(calls_);
    for (auto &[id, call] : gone)
        call->Release();
}

} // namespace pylonex
