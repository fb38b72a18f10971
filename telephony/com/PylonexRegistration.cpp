// Registration of the six classes, their ProgIDs, interfaces and the type library.
#include "telephony/com/PylonexRegistration.h"

#include "platform/Registry.h"
#include "platform/com/ComLibrary.h"
#include "platform/com/Guid.h"
#include "telephony/com/PylonexIds.h"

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

struct InterfaceEntry {
    const char *name;
    const GUID *iid;
    bool dispatchOnly;
};

const InterfaceEntry kInterfaces[] = {
    {"IRemoteContact", &IID_IRemoteContact, false}, {"_IApplicationEvents", &DIID__IApplicationEvents, true},
    {"ICall", &IID_ICall, false},                   {"ILine", &IID_ILine, false},
    {"IApplication", &IID_IApplication, false},     {"ILines", &IID_ILines, false},
    {"ICalls", &IID_ICalls, false},
};

// The marshaller of automation interfaces.
const char *const kProxyStub = "{00020424-0000-0000-C000-000000000046}";
const char *const kTypeLibVersion = "1.1";

QString root() { return com::classesRoot(); }

class Writer {
public:
    bool ok = true;
    void value(const QString &key, const QString &name, const QString &text)
    {
        if (ok)
            ok = Registry::writeString(Hive::Machine, key, name, text);
    }
    void key(const QString &key)
    {
        if (ok)
            ok = Registry::createKey(Hive::Machine, key);
    }
    void removeKey(const QString &key)
    {
        if (ok && Registry::keyExists(Hive::Machine, key))
            ok = Registry::deleteKey(Hive::Machine, key);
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
    const QString lib = root() + "\\TypeLib\\" + libid + '\\' + kTypeLibVersion;
    w.value(lib, QString(), "Pylonex 1.1.0.2 Type Library");
    w.value(lib + "\\0\\win32", QString(), modulePath);
    w.value(lib + "\\FLAGS", QString(), "0");
    w.value(lib + "\\HELPDIR", QString(), QFileInfo(modulePath).absolutePath());
    for (const InterfaceEntry &i : kInterfaces) {
        const QString key = root() + "\\Interface\\" + com::guidToString(*i.iid);
        w.value(key, QString(), QString::fromLatin1(i.name));
        w.value(key + "\\ProxyStubClsid32", QString(), kProxyStub);
        w.value(key + "\\TypeLib", QString(), libid);
        w.value(key + "\\TypeLib", "Version", kTypeLibVersion);
    }
    return w.ok ? S_OK : E_ACCESSDENIED;
}

HRESULT unregisterServer()
{
    for (const ClassEntry &c : kClasses) {
        const QString name = QString::fromLatin1(c.name);
        Registry::deleteKey(Hive::Machine, root() + "\\Pylonex." + name + ".1");
        Registry::deleteKey(Hive::Machine, root() + "\\Pylonex." + name);
        Registry::deleteKey(Hive::Machine, root() + "\\CLSID\\" + com::guidToString(*c.clsid));
    }
    Registry::deleteKey(Hive::Machine, root() + "\\TypeLib\\" + com::guidToString(LIBID_PYLONEXLib));
    for (const InterfaceEntry &i : kInterfaces)
        Registry::deleteKey(Hive::Machine, root() + "\\Interface\\" + com::guidToString(*i.iid));
    return S_OK;
}

} // namespace pylonex
