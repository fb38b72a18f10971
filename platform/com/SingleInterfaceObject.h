// Reference counting and QueryInterface for an object with one interface.
#pragma once

#include "platform/com/ComInterfaces.h"

#include <atomic>

namespace com {

// Answers IUnknown and Iid; the last Release deletes the object, unless it is
// not Owned by its references (an object kept for the life of the module).
template <class Base, const IID &Iid, bool Owned = true> class SingleInterfaceObject : public Base {
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == Iid) {
            *out = static_cast<Base *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG n = --refs_;
        if (n == 0 && Owned)
            delete this;
        return n;
    }

protected:
    SingleInterfaceObject() = default;
    virtual ~SingleInterfaceObject() = default;

private:
    std::atomic<ULONG> refs_{1};
};

} // namespace com
