// ApplicationEventSink: dispatches _IApplicationEvents by dispid to its owner's handlers.
#include "companions/events/ApplicationEventSink.h"

#include "telephony/com/PylonexInterfaces.h"

// The sink answers to IUnknown, IDispatch and the event interface with one and the same IDispatch
// pointer, so a source can advise it under the event interface's id.
HRESULT ApplicationEventSink::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__IApplicationEvents) {
        *out = static_cast<IDispatch *>(this);
        // Each pointer handed out counts one reference, as COM expects; the count only goes up and
        // down and never frees the sink.
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT ApplicationEventSink::GetTypeInfoCount(std::uint32_t *count)
{
    // No type information is offered: the events arrive by dispid alone, and GetIDsOfNames answers
    // E_NOTIMPL.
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
    // Only an event with exactly one argument holding a non-null dispatch pointer can yield a
    // Call; the ICall comes from QueryInterface and so carries its own reference.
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
    // Every dispid, handled or not, is answered with S_OK, so the source sees no error for an
    // event the owner does not handle.
    switch (id) {
    case DISPID_OnDisconnect:
        if (m_handlers.onDisconnect)
            m_handlers.onDisconnect();
        break;
    case DISPID_OnReconnect:
        if (m_handlers.onReconnect)
            m_handlers.onReconnect();
        break;
    case DISPID_OnCallDialing:
    case DISPID_OnCallOffering:
    case DISPID_OnCallConnected:
    case DISPID_OnCallDestroyed:
        if (ICall *call = CallOf(params)) {
            if (m_handlers.onCall)
                m_handlers.onCall(id, call);
            // The reference from CallOf is given back once the handler returns, so the handler
            // only borrows the Call.
            call->Release();
        }
        break;
    default:
        break;
    }
    return S_OK;
}
