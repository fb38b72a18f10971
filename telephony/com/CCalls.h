// Calls: the calls of one line, ordered by their unsigned call id.
#pragma once

#include "telephony/com/DualObject.h"
#include "telephony/com/PylonexInterfaces.h"

#include <map>

namespace pylonex {

class CCall;

class CCalls final : public DualObject<ICalls, IID_ICalls> {
public:
    static CCalls *create() { return new CCalls; }

    HRESULT get_Count(LONG *count) override;
    HRESULT get_Item(LONG Index, ICall **call) override;
    HRESULT get__NewEnum(IUnknown **enumerator) override;

    CCall *find(LONG callId) const;
    // Adds a reference; the callers add only new ids.
    void add(LONG callId, CCall *call);
    // Releases the call and erases its entry; nothing when absent.
    void remove(LONG callId);
    void clear();
    bool empty() const { return calls_.empty(); }

protected:
    void finalRelease() override { clear(); }

private:
    CCalls() = default;
    std::map<std::uint32_t, CCall *> calls_;
};

} // namespace pylonex
