// A small automation object for the runtime tests, creatable from a test library.
#pragma once

#include "platform/com/ComInterfaces.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchTable.h"

#include <atomic>

// The class id that DllGetClassObject in the server library matches before handing out a factory
// for Greeter.
inline constexpr GUID CLSID_Greeter = {0x6B1F5E10, 0x1D2C, 0x4E5F, {0x90, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
inline constexpr GUID IID_IGreeter = {0x6B1F5E11, 0x1D2C, 0x4E5F, {0x90, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
// The outgoing event interface. Ping fires its event 7, and FindConnectionPoint answers only for
// this id.
inline constexpr GUID DIID_GreeterEvents = {0x6B1F5E12, 0x1D2C, 0x4E5F, {0x90, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};

// Each method is reachable directly through the vtable or by name through IDispatch, using the
// dispatch table in Greeter.cpp.
struct IGreeter : IDispatch {
    virtual HRESULT Hello(BSTR name, BSTR *greeting) = 0;
    virtual HRESULT Add(LONG a, LONG b, LONG *sum) = 0;
    // code 0 fails with E_FAIL and no text; any other code fails with it and "Failed <code>".
    virtual HRESULT Fail(LONG code) = 0;
    // Fires event 7 with the text as its argument.
    virtual HRESULT Ping(BSTR text) = 0;
    // Gives back the same object with one added reference.
    virtual HRESULT get_Self(IGreeter **self) = 0;
};

// The name that com::TypeName reports for IGreeter.
template <> struct com::TypeName<IGreeter> {
    static constexpr const char16_t *value = u"IGreeter";
};

// QueryInterface picks which of the three base pointers a caller receives.
class Greeter final : public IGreeter, public ISupportErrorInfo, public IConnectionPointContainer {
public:
    Greeter();
    static HRESULT create(REFIID iid, void **out);

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(std::uint32_t *count) override;
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo **info) override;
    HRESULT GetIDsOfNames(REFIID iid, OLECHAR **names, std::uint32_t count, LCID lcid, DISPID *ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, std::uint16_t flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *excep, std::uint32_t *argErr) override;
    HRESULT Hello(BSTR name, BSTR *greeting) override;
    HRESULT Add(LONG a, LONG b, LONG *sum) override;
    HRESULT Fail(LONG code) override;
    HRESULT Ping(BSTR text) override;
    HRESULT get_Self(IGreeter **self) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints **out) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint **out) override;

    // The number of Greeter objects not yet destroyed, across all threads.
    static std::atomic<int> alive;

private:
    // The destructor is private, so only Release at a count of zero destroys a Greeter; there are
    // no stack instances and no direct delete.
    ~Greeter();
    // It starts at 1 for the creating reference, which create releases after its query.
    std::atomic<ULONG> refs_{1};
    // The single connection point, a member whose life ends with the object's.
    com::ConnectionPoint events_;
};
