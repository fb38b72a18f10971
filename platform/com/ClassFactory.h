// A class factory for one creatable class, without aggregation.
#pragma once

#include "platform/com/SingleInterfaceObject.h"

namespace com {

// Creates the object and asks it for 'iid'; the creator owns the result's reference.
using Creator = HRESULT (*)(REFIID iid, void **out);

// Kept in its module's cache, so it does not hold the module lock itself.
class ClassFactory final : public SingleInterfaceObject<IClassFactory, IID_IClassFactory> {
public:
    explicit ClassFactory(Creator create) : create_(create) {}

    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override;
    HRESULT LockServer(int lock) override;

private:
    ~ClassFactory() override = default;
    Creator create_;
};

} // namespace com
