// Class factory: create without aggregation, lock the module.
#include "platform/com/ClassFactory.h"

#include "platform/com/ComModule.h"

namespace com {

HRESULT ClassFactory::CreateInstance(IUnknown *outer, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return create_(iid, out);
}

HRESULT ClassFactory::LockServer(int lock)
{
    if (lock)
        ComModule::instance().lock();
    else
        ComModule::instance().unlock();
    return S_OK;
}

} // namespace com
