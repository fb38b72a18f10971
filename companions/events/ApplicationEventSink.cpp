// ApplicationEventSink: dispatches _IApplicationEvents by dispid to the bridge's handlers.
#include "companions/caller/ApplicationEventSink.h"

#include "companions/caller/CallBridge.h"
#include "telephony/com/PylonexInterfaces.h"

HRESULT ApplicationEventSink::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__IApplicationEvents) {
        *out = static_cast<IDispatch *>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT ApplicationEventSink::GetTypeInfoCount(std::uint32_t *count)
{
    if (count)
        *count = 0;
    return S_OK;
}

HRESULT ApplicationEventSink::GetTypeInfo(std::uint32_t, LCID, ITypeInfo **)
{
    return E_NOTIMPL;
}

HRESULT ApplicationEventSink::GetIDsOfNames(REFIID, OLECHAR **, std::uint32_t, LCID, DISPID *)
{
    return E_NOTIMPL;
}

namespace {

// The event's Call (a new reference), or null.
ICall *CallOf(DISPPARAMS *params)
{
    if (!params || params->cArgs != 1 || params->rgvarg[0].vt != VT_DISPATCH || !params->rgvarg[0].pdispVal)
        return nullptr;
    ICall *call = nullptr;
    params->rgvarg[0].pdispVal->QueryInterface(IID_ICall, reinterpret_cast<void **>(&call));
    return call;
}

} // namespace

HRESULT ApplicationEventSink::Invoke(DISPID id, REFIID, LCID, std::uint16_t, DISPPARAMS *params, VARIANT *,
                                     EXCEPINFO *, std::uint32_t *)
{
    CallEvent event;
    switch (id) {
    case DISPID_OnDisconnect:
        m_bridge->eApp_OnDisconnect();
        return S_OK;
    case DISPID_OnReconnect:
        m_bridge->eApp_OnReconnect();
        return S_OK;
    case DISPID_OnCallOffering:
        event = CallEvent::Offering;
        break;
    case DISPID_OnCallConnected:
        event = CallEvent::Connected;
        break;
    case DISPID_OnCallDestroyed:
        event = CallEvent::Destroyed;
        break;
    default:
        return S_OK;
    }
    if (ICall *call = CallOf(params)) {
        m_bridge->eApp_OnCallEvent(event, call);
        call->Release();
    }
    return S_OK;
}
