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

// Stops at the first failed write and keeps its HRESULT, the write's own error.
class Writer {
public:
    HRESULT result = S_OK;
    void value(const QString &key, const QString &name, const QString &text)
    {
        if (SUCCEEDED(result))
            check(Registry::writeString(Hive::Machine, key, name, text));
    }
    void key(const QString &key)
    {
        if (SUCCEEDED(result))
            check(Registry::createKey(Hive::Machine, key));
    }
    void removeKey(const QString &key)
    {
        if (SUCCEEDED(result) && Registry::keyExists(Hive::Machine, key))
            check(Registry::deleteKey(Hive::Machine, key));
    }

private:
    void check(bool written)
    {
        if (!written)
            result = HRESULT_FROM_WIN32(Registry::lastWriteErrorCode());
    }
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

HRESULT unregisterServer()
{
    for (const ClassEntry &c : kClasses) {
        const QString name = QString::fromLatin1(c.name);
        Registry::deleteKey(Hive::Machine, root() + "\\Pylonex." + name + ".1");
        Registry::deleteKey(Hive::Machine, root() + "\\Pylonex." + name);
        Registry::deleteKey(Hive::Machine, root() + "\\CLSID\\" + com::guidToString(*c.clsid));
    }
    const com::TypeLibDescription &lib = typeLibDescription();
    UnRegisterTypeLib(*lib.libid, lib.major, lib.minor, lib.lcid, SYS_WIN32);
    return S_OK;
}

} // namespace pylonex
