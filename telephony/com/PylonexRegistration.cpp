// Registration of the six classes, their ProgIDs, interfaces and the type library.
#include "telephony/com/PylonexRegistration.h"

#include "platform/Registry.h"
#include "platform/com/ComLibrary.h"
#include "platform/com/Guid.h"
#include "telephony/com/PylonexIds.h"
#include "telephony/com/PylonexTypeLib.h"

#include <QFileInfo>

using platform::Hive;
using platform::Registry;

namespace pylonex {
namespace {

struct ClassEntry {
    const char *name;
    const GUID *clsid;
};

// The object map, in its order. CallInformation and User have scripts but no entry.
const ClassEntry kClasses[] = {
    {"Application", &CLSID_Application}, {"RemoteContact", &CLSID_RemoteContact}, {"Line", &CLSID_Line},
    {"Lines", &CLSID_Lines},             {"Call", &CLSID_Call},                   {"Calls", &CLSID_Calls},
};

QString root() { return com::classesRoot(); }

// Keeps the HRESULT of the first failed write, the write's own error; after
// it the others are skipped, or with keepGoing still tried.
class Writer {
public:
    explicit Writer(bool keepGoing = false) : keepGoing_(keepGoing) {}
    HRESULT result = S_OK;
    void value(const QString &key, const QString &name, const QString &text)
    {
        if (goOn())
            check(Registry::writeString(Hive::Machine, key, name, text));
    }
    void key(const QString &key)
    {
        if (goOn())
            check(Registry::createKey(Hive::Machine, key));
    }
    // A key that is not there is no failure.
    void removeKey(const QString &key)
    {
        if (goOn())
            check(Registry::removeKey(Hive::Machine, key));
    }
    void note(HRESULT hr)
    {
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }

private:
    bool goOn() const { return keepGoing_ || SUCCEEDED(result); }
    void check(bool written)
    {
        if (!written)
            note(HRESULT_FROM_WIN32(Registry::lastWriteErrorCode()));
    }
    const bool keepGoing_;
};

} // namespace

HRESULT registerServer(const QString &modulePath)
{
    Writer w;
    const QString libid = com::guidToString(LIBID_PYLONEXLib);
    for (const ClassEntry &c : kClasses) {
        const QString name = QString::fromLatin1(c.name);
        const QString description = name + " Class";
        const QString progId = "Pylonex." + name + ".1";
        const QString independent = "Pylonex." + name;
        const QString clsid = com::guidToString(*c.clsid);
        w.value(root() + '\\' + progId, QString(), description);
        w.value(root() + '\\' + progId + "\\CLSID", QString(), clsid);
        w.value(root() + '\\' + independent, QString(), description);
        w.value(root() + '\\' + independent + "\\CLSID", QString(), clsid);
        w.value(root() + '\\' + independent + "\\CurVer", QString(), progId);
        const QString key = root() + "\\CLSID\\" + clsid;
        w.removeKey(key); // recreated afresh
        w.value(key, QString(), description);
        w.value(key + "\\ProgID", QString(), progId);
        w.value(key + "\\VersionIndependentProgID", QString(), independent);
        w.key(key + "\\Programmable");
        w.value(key + "\\InprocServer32", QString(), modulePath);
        w.value(key + "\\InprocServer32", "ThreadingModel", "Apartment");
        w.value(key + "\\TypeLib", QString(), libid);
    }
    if (FAILED(w.result))
        return w.result;
    // The type library the module carries, with the module's folder for help.
    ITypeLib *lib = typeLibrary();
    const QString helpDir = QFileInfo(modulePath).absolutePath();
    const HRESULT hr = RegisterTypeLib(lib, reinterpret_cast<LPCOLESTR>(modulePath.utf16()),
                                       reinterpret_cast<LPCOLESTR>(helpDir.utf16()));
    lib->Release();
    return hr;
}

// Every key is tried, also after a failure; the first real failure is the
// result. What is already gone (a key, the type library) is no failure.
HRESULT unregisterServer()
{
    // A held lock is waited for once, not for each key (type library's included).
    const platform::HiveLockWaitedOnce waitOnce;
    Writer w(true);
    for (const ClassEntry &c : kClasses) {
        const QString name = QString::fromLatin1(c.name);
        w.removeKey(root() + "\\Pylonex." + name + ".1");
        w.removeKey(root() + "\\Pylonex." + name);
        w.removeKey(root() + "\\CLSID\\" + com::guidToString(*c.clsid));
    }
    const com::TypeLibDescription &lib = typeLibDescription();
    const HRESULT hr = UnRegisterTypeLib(*lib.libid, lib.major, lib.minor, lib.lcid, SYS_WIN32);
    if (hr != TYPE_E_LIBNOTREGISTERED)
        w.note(hr);
    return w.result;
}

} // namespace pylonex
