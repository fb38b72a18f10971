// Per-thread error object and the error reporting of the objects.
#include "platform/com/ErrorInfo.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComLibrary.h"
#include "platform/com/SingleInterfaceObject.h"

#include <atomic>

namespace {

class ErrorObject final : public com::SingleInterfaceObject<IErrorInfo, IID_IErrorInfo> {
public:
    ErrorObject(const GUID &guid, const QString &source, const QString &description)
        : guid_(guid), source_(source), description_(description)
    {
    }

    HRESULT GetGUID(GUID *guid) override
    {
        if (!guid)
            return E_INVALIDARG;
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR *source) override { return text(source_, source); }
    HRESULT GetDescription(BSTR *description) override { return text(description_, description); }
    HRESULT GetHelpFile(BSTR *helpFile) override { return text(QString(), helpFile); }
    HRESULT GetHelpContext(std::uint32_t *context) override
    {
        if (!context)
            return E_INVALIDARG;
        *context = 0;
        return S_OK;
    }

private:
    // A null QString yields a null BSTR rather than an empty one, which is how GetHelpFile reports
    // that there is no help file.
    static HRESULT text(const QString &value, BSTR *out)
    {
        if (!out)
            return E_INVALIDARG;
        *out = value.isNull() ? nullptr : com::bstrFromQString(value);
        return S_OK;
    }

    GUID guid_;
    QString source_;
    QString description_;
};

// Releases what a thread leaves in its slot when it ends.
struct Slot {
    IErrorInfo *info = nullptr;
    ~Slot()
    {
        if (info)
            info->Release();
    }
};
// Each thread has its own slot, and Slot's destructor releases whatever error object the thread
// still holds when it exits.
thread_local Slot slot;

HRESULT ownSet(ULONG, IErrorInfo *info)
{
    // The new object is referenced before the old one is released, so setting the object already
    // in the slot does not free it in between.
    if (info)
        info->AddRef();
    if (slot.info)
        slot.info->Release();
    slot.info = info;
    return S_OK;
}

HRESULT ownGet(ULONG, IErrorInfo **info)
{
    if (!info)
        return E_INVALIDARG;
    *info = slot.info;
    // The caller receives the slot's reference and the slot is emptied, so a second call returns
    // S_FALSE with a null pointer.
    slot.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

const ComRuntimeHost kOwn{1, &ownSet, &ownGet};
// Stays null until attachRuntime accepts a host; while it is null, this module's own slots serve
// SetErrorInfo and GetErrorInfo.
std::atomic<const ComRuntimeHost *> host{nullptr};

const ComRuntimeHost &active()
{
    const ComRuntimeHost *h = host.load();
    return h ? *h : kOwn;
}

} // namespace

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo *info) { return active().setErrorInfo(reserved, info); }

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo **info) { return active().getErrorInfo(reserved, info); }

namespace com {

IErrorInfo *createErrorInfo(const GUID &guid, const QString &source, const QString &description)
{
    return new ErrorObject(guid, source, description);
}

HRESULT reportError(const CLSID &clsid, const QString &description, HRESULT hr)
{
    IErrorInfo *info = createErrorInfo(clsid, progIdFromClsid(clsid), description);
    SetErrorInfo(0, info);
    // ownSet adds its own reference when it stores the object, so the creation reference is
    // released here.
    info->Release();
    return hr;
}

HRESULT reportErrorWithoutText(HRESULT hr)
{
    SetErrorInfo(0, nullptr);
    return hr;
}

const ComRuntimeHost *ownRuntime() { return &kOwn; }

void attachRuntime(const ComRuntimeHost *h)
{
    // The first program to load this module owns the slots; a copy never points at itself.
    if (h && h != &kOwn && h->version >= 1) {
        const ComRuntimeHost *expected = nullptr;
        // Only the first accepted host is kept: the exchange succeeds only while host is still
        // null, so later calls leave it unchanged.
        host.compare_exchange_strong(expected, h);
    }
}

} // namespace com
