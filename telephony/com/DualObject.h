// Base of the library's objects: one dual interface, error info, module lock.
#pragma once

#include "platform/com/ComModule.h"
#include "platform/com/DispatchTable.h"
#include "telephony/com/PylonexTypeLib.h"

namespace pylonex {

// The object starts with one reference, held by its creator. The last
// Release runs finalRelease, then deletes. Each live object holds the module.
template <class Main, const IID &MainIid> class DualObject : public Main, public ISupportErrorInfo {
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == MainIid)
            *out = static_cast<Main *>(this);
        else if (iid == IID_ISupportErrorInfo && supportsErrorInfo())
            *out = static_cast<ISupportErrorInfo *>(this);
        else if (void *other = otherInterface(iid))
            *out = other;
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG n = --refs_;
        if (n == 0) {
            refs_ = 1; // references taken and dropped while finishing do not come back here
            finalRelease();
            delete this;
        }
        return n;
    }
    HRESULT GetTypeInfoCount(std::uint32_t *count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t index, LCID, ITypeInfo **info) override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        ITypeLib *lib = typeLibrary();
        const HRESULT hr = lib->GetTypeInfoOfGuid(MainIid, info);
        lib->Release();
        return hr;
    }
    HRESULT GetIDsOfNames(REFIID, OLECHAR **names, std::uint32_t count, LCID, DISPID *ids) override
    {
        return com::dispGetIDsOfNames(table(), names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID, std::uint16_t flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *excep, std::uint32_t *argErr) override
    {
        return com::dispInvoke(table(), static_cast<Main *>(this), id, iid, flags, params, result, excep, argErr);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return iid == MainIid ? S_OK : S_FALSE; }

    Main *iface() { return static_cast<Main *>(this); }
    // The interface's members, from the library's table of types.
    static const com::DispTable &table()
    {
        static const com::DispTable &members = dispTable(MainIid);
        return members;
    }

protected:
    DualObject() { com::ComModule::instance().lock(); }
    virtual ~DualObject() { com::ComModule::instance().unlock(); }

    virtual void finalRelease() {}
    virtual bool supportsErrorInfo() const { return true; }
    virtual void *otherInterface(REFIID) { return nullptr; }

private:
    ULONG refs_ = 1;
};

} // namespace pylonex
