// ApplicationEventSink: receives the events of the bridge's Application and hands them to the bridge.
#pragma once

#include "platform/com/ComInterfaces.h"

class CallBridge;

// The bridge's _IApplicationEvents sink. Only the events the bridge handles
// reach it: offering (7), connected (2), destroyed (3), reconnect (12) and
// disconnect (13); the rest are taken and dropped. Owned by the bridge, so
// its reference count never frees it.
class ApplicationEventSink final : public IDispatch {
public:
    explicit ApplicationEventSink(CallBridge *bridge) : m_bridge(bridge) {}

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(std::uint32_t *count) override;
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo **) override;
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, std::uint32_t, LCID, DISPID *) override;
    HRESULT Invoke(DISPID id, REFIID, LCID, std::uint16_t, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                   std::uint32_t *) override;

private:
    CallBridge *m_bridge;
};
