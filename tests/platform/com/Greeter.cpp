// The runtime tests' automation object.
#include "tests/platform/com/Greeter.h"

#include "platform/com/Bstr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Enumerator.h"
#include "platform/com/ErrorInfo.h"

namespace {

// Each entry binds one IGreeter member to the name and DISPID (1 to 5) that GetIDsOfNames hands
// out and Invoke routes by. Self is the only property getter.
const com::DispMember kMembers[] = {
    com::dispMember<&IGreeter::Hello>(u"Hello", 1, DISPATCH_METHOD, u"Greets", u"name"),
    com::dispMember<&IGreeter::Add>(u"Add", 2, DISPATCH_METHOD, u"Adds", u"a b"),
    com::dispMember<&IGreeter::Fail>(u"Fail", 3, DISPATCH_METHOD, u"Fails", u"code"),
    com::dispMember<&IGreeter::Ping>(u"Ping", 4, DISPATCH_METHOD, u"Fires", u"text"),
    com::dispMember<&IGreeter::get_Self>(u"Self", 5, DISPATCH_PROPERTYGET),
};
// Both GetIDsOfNames and Invoke go through this table, so a method added to IGreeter is reachable
// by name only once it has an entry here.
const com::DispTable kTable{&IID_IGreeter, kMembers, std::size(kMembers)};

} // namespace

// The constructor raises it and the destructor lowers it, so a test can check it is back to 0 once
// every reference is released.
std::atomic<int> Greeter::alive{0};

// events_ is tied to this container and to DIID_GreeterEvents, the one id FindConnectionPoint
// accepts.
Greeter::Greeter() : events_(this, DIID_GreeterEvents) { ++alive; }

Greeter::~Greeter() { --alive; }

// The object starts with one reference, the creator's. QueryInterface adds the caller's on
// success, and Release then drops the creator's, leaving only the caller's. If the query fails,
// Release takes the count to 0 and deletes the object, so a refused interface leaves nothing alive
// and *out null.
HRESULT Greeter::create(REFIID iid, void **out)
{
    auto *g = new Greeter;
    const HRESULT hr = g->QueryInterface(iid, out);
    g->Release();
    return hr;
}

HRESULT Greeter::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    // IUnknown and IDispatch both resolve to the IGreeter base, so every query for IUnknown gives
    // the same pointer.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IGreeter)
        *out = static_cast<IGreeter *>(this);
    else if (iid == IID_ISupportErrorInfo)
        *out = static_cast<ISupportErrorInfo *>(this);
    else if (iid == IID_IConnectionPointContainer)
        *out = static_cast<IConnectionPointContainer *>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Each successful query hands out one new reference that the caller must release.
    AddRef();
    return S_OK;
}

ULONG Greeter::AddRef() { return ++refs_; }

ULONG Greeter::Release()
{
    // The decrement and its result are one atomic step, so only the thread that reaches zero
    // deletes. The local n is returned because the object may already be gone.
    const ULONG n = --refs_;
    if (n == 0)
        delete this;
    return n;
}

// No type information is offered (GetTypeInfo answers E_NOTIMPL), so late-bound callers resolve
// names through GetIDsOfNames.
HRESULT Greeter::GetTypeInfoCount(std::uint32_t *count)
{
    *count = 0;
    return S_OK;
}

HRESULT Greeter::GetTypeInfo(std::uint32_t, LCID, ITypeInfo **) { return E_NOTIMPL; }

HRESULT Greeter::GetIDsOfNames(REFIID, OLECHAR **names, std::uint32_t count, LCID, DISPID *ids)
{
    return com::dispGetIDsOfNames(kTable, names, count, ids);
}

HRESULT Greeter::Invoke(DISPID id, REFIID iid, LCID, std::uint16_t flags, DISPPARAMS *params, VARIANT *result,
                        EXCEPINFO *excep, std::uint32_t *argErr)
{
    // The table's member pointers are called on the IGreeter view of this object.
    return com::dispInvoke(kTable, static_cast<IGreeter *>(this), id, iid, flags, params, result, excep, argErr);
}

// The new BSTR goes to the caller. For example, "Ann" gives "Hello Ann".
HRESULT Greeter::Hello(BSTR name, BSTR *greeting)
{
    *greeting = com::bstrFromQString("Hello " + com::qstringFromBstr(name));
    return S_OK;
}

HRESULT Greeter::Add(LONG a, LONG b, LONG *sum)
{
    *sum = a + b;
    return S_OK;
}

HRESULT Greeter::Fail(LONG code)
{
    if (code == 0)
        return com::reportErrorWithoutText(E_FAIL);
    return com::reportError(CLSID_Greeter, QString::asprintf("Failed %d", int(code)), code);
}

HRESULT Greeter::Ping(BSTR text)
{
    // The VARIANT borrows text without copying it, so it is valid only during fire. DISPPARAMS
    // holds one positional argument and no named ones.
    VARIANT arg;
    arg.vt = VT_BSTR;
    arg.bstrVal = text;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    events_.fire(7, &params);
    return S_OK;
}

HRESULT Greeter::get_Self(IGreeter **self)
{
    // The caller gets the same object with one more reference, to release like any other.
    AddRef();
    *self = this;
    return S_OK;
}

// Only IGreeter reports rich error information; S_FALSE tells callers of any other interface not
// to look for it.
HRESULT Greeter::InterfaceSupportsErrorInfo(REFIID iid) { return iid == IID_IGreeter ? S_OK : S_FALSE; }

HRESULT Greeter::EnumConnectionPoints(IEnumConnectionPoints **out)
{
    // events_ gets a reference before it is handed to the enumerator.
    events_.AddRef();
    *out = new com::EnumConnectionPoints({&events_}, static_cast<IGreeter *>(this));
    return S_OK;
}

HRESULT Greeter::FindConnectionPoint(REFIID iid, IConnectionPoint **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Only the event interface has a connection point. *out was nulled first, so a refusal leaves
    // it null.
    if (!(iid == DIID_GreeterEvents))
        return CONNECT_E_NOCONNECTION;
    *out = &events_;
    events_.AddRef();
    return S_OK;
}
