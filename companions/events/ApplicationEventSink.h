// ApplicationEventSink: the _IApplicationEvents sink the bridge and the monitor listen with.
#pragma once

#include "platform/com/ComInterfaces.h"

#include <functional>

struct ICall;

// Hands the Application's events to its owner's handlers: the call events
// (dialing, offering, connected, destroyed) with their dispid and the event's
// Call, borrowed for the handler's duration; disconnect and reconnect. Other
// events are taken and dropped, as is a call event without a Call. Owned by
// its owner, so its reference count never frees it.
class ApplicationEventSink final : public IDispatch {
public:
    struct Handlers {
        std::function<void(DISPID event, ICall *call)> onCall;
        std::function<void()> onDisconnect;
        std::function<void()> onReconnect;
    };

    explicit ApplicationEventSink(Handlers handlers) : m_handlers(std::move(handlers)) {}

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; }
    HRESULT GetTypeInfoCount(std::uint32_t *count) override;
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo **) override;
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, std::uint32_t, LCID, DISPID *) override;
    HRESULT Invoke(DISPID id, REFIID, LCID, std::uint16_t, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                   std::uint32_t *) override;

private:
    Handlers m_handlers;
    ULONG m_refs = 1;
};
