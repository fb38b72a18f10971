// The test library that serves Greeter to the loader tests.
#include "platform/com/ClassFactory.h"
#include "platform/com/ErrorInfo.h"
#include "tests/platform/com/Greeter.h"

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!(clsid == CLSID_Greeter))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = new com::ClassFactory(&Greeter::create);
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

extern "C" __attribute__((visibility("default"))) void ComAttachRuntime(const ComRuntimeHost *host)
{
    com::attachRuntime(host);
}

// Lets a test see whether the library and the program share one error slot.
extern "C" __attribute__((visibility("default"))) void GreeterSetError(const char16_t *text)
{
    com::reportError(CLSID_Greeter, QString::fromUtf16(text), E_FAIL);
}
