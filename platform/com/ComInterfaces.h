// The standard interfaces: IUnknown, IDispatch, error info, class factory,
// enumerators and connection points. Slots follow the declaration order.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Variant.h"

// Interface structs carry no destructor and no overloads, so that their
// vtables hold exactly the listed members in order.
struct IUnknown {
    // Every interface below derives from IUnknown first, so these three are slots 0 to 2 of each
    // vtable; ConnectionPoint's QueryInterface answers E_POINTER for a null out and sets *out to
    // null with E_NOINTERFACE for an iid it does not answer.
    virtual HRESULT QueryInterface(REFIID iid, void **out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

// rgvarg holds cArgs entries; dispInvoke reads the first cNamedArgs of them as the named ones,
// each at the position that rgdispidNamedArgs gives at the same index.
struct DISPPARAMS {
    VARIANTARG *rgvarg;           // arguments, last one first
    DISPID *rgdispidNamedArgs;
    std::uint32_t cArgs;
    std::uint32_t cNamedArgs;
};

// dispInvoke resets the whole struct and then sets either only scode or also the source,
// description, help file and help context taken from the thread's error object.
struct EXCEPINFO {
    std::uint16_t wCode;
    std::uint16_t wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    std::uint32_t dwHelpContext;
    void *pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO *);
    HRESULT scode;
};

struct ITypeInfo;

// IDispatch adds four slots after IUnknown's three, so GetTypeInfoCount is slot 3 and Invoke is
// slot 6.
struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(std::uint32_t *count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, ITypeInfo **info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, OLECHAR **names, std::uint32_t count, LCID lcid, DISPID *ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, std::uint16_t flags, DISPPARAMS *params,
                           VARIANT *result, EXCEPINFO *excep, std::uint32_t *argErr) = 0;
};

struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID *guid) = 0;
    virtual HRESULT GetSource(BSTR *source) = 0;
    virtual HRESULT GetDescription(BSTR *description) = 0;
    virtual HRESULT GetHelpFile(BSTR *helpFile) = 0;
    virtual HRESULT GetHelpContext(std::uint32_t *context) = 0;
};

struct ISupportErrorInfo : IUnknown {
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) = 0;
    virtual HRESULT LockServer(int lock) = 0;
};

// The three enumerator interfaces share the shape Next, Skip, Reset, Clone in slots 3 to 6,
// differing only in the element type that Next fills.
struct IEnumVARIANT : IUnknown {
    virtual HRESULT Next(ULONG count, VARIANT *items, ULONG *fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT **out) = 0;
};

// ConnectionPoint hands out dwCookie as the sink's position + 1, so it is never 0, and its
// EnumConnections AddRefs each pUnk it puts here.
struct CONNECTDATA {
    IUnknown *pUnk;
    std::uint32_t dwCookie;
};

struct IConnectionPoint;
struct IConnectionPointContainer;

struct IEnumConnections : IUnknown {
    virtual HRESULT Next(ULONG count, CONNECTDATA *items, ULONG *fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections **out) = 0;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID *iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer **out) = 0;
    // ConnectionPoint's Advise takes the sink's answer to QueryInterface for the connection
    // interface and writes 0 to *cookie whenever it fails.
    virtual HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections **out) = 0;
};

struct IEnumConnectionPoints : IUnknown {
    virtual HRESULT Next(ULONG count, IConnectionPoint **items, ULONG *fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints **out) = 0;
};

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints **out) = 0;
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint **out) = 0;
};
