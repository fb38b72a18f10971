// The library's exports: class object, unload test, registration.
#include "platform/com/ClassFactory.h"
#include "platform/com/ComModule.h"
#include "platform/com/ErrorInfo.h"
#include "telephony/com/CApplication.h"
#include "telephony/com/PylonexRegistration.h"
#include "telephony/com/PylonexTypeLib.h"

#include <mutex>

#define PYLONEX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex factoryLock;
IClassFactory *cachedFactory = nullptr;

} // namespace

PYLONEX_EXPORT HRESULT DllCanUnloadNow()
{
    return com::ComModule::instance().lockCount() == 0 ? S_OK : S_FALSE;
}

PYLONEX_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!(clsid == CLSID_Application))
        return CLASS_E_CLASSNOTAVAILABLE;
    std::lock_guard guard(factoryLock);
    if (!cachedFactory)
        cachedFactory = new com::ClassFactory(&pylonex::CApplication::create);
    return cachedFactory->QueryInterface(iid, out);
}

PYLONEX_EXPORT HRESULT DllRegisterServer()
{
    return pylonex::registerServer(com::ComModule::pathOf(reinterpret_cast<const void *>(&DllRegisterServer)));
}

PYLONEX_EXPORT HRESULT DllUnregisterServer() { return pylonex::unregisterServer(); }

// The loading program's COM runtime: one error object per thread for both.
PYLONEX_EXPORT void ComAttachRuntime(const ComRuntimeHost *host) { com::attachRuntime(host); }

// The type library the module carries (resource 1), for LoadTypeLib of its file.
PYLONEX_EXPORT HRESULT ComTypeLibResource(std::uint32_t id, ITypeLib **lib)
{
    if (!lib)
        return E_INVALIDARG;
    *lib = id == 1 ? pylonex::typeLibrary() : nullptr;
    return *lib ? S_OK : TYPE_E_ELEMENTNOTFOUND;
}
