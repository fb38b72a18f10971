// CoCreateInstance and friends over the registry stand-in and dlopen.
#include "platform/com/ComLibrary.h"

#include "platform/Registry.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Guid.h"

#include <QDir>
#include <QFile>
#include <map>
#include <mutex>

#include <dlfcn.h>

using platform::Hive;
using platform::Registry;

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void **);
using AttachFn = void (*)(const ComRuntimeHost *);

std::mutex libsLock;
std::map<QString, void *> &libs()
{
    static std::map<QString, void *> loaded;
    return loaded;
}

} // namespace

namespace {

// dlopen by 'name' once per 'key'; the runtime is handed to a library newly
// loaded, and 'loaded' tells whether this call loaded it.
void *loadOnce(const QString &key, const QByteArray &name, bool *loaded = nullptr)
{
    if (loaded)
        *loaded = false;
    std::lock_guard guard(libsLock);
    auto it = libs().find(key);
    if (it != libs().end())
        return it->second;
    void *handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    if (auto attach = reinterpret_cast<AttachFn>(dlsym(handle, "ComAttachRuntime")))
        attach(com::ownRuntime());
    libs()[key] = handle;
    if (loaded)
        *loaded = true;
    return handle;
}

bool absolute(const QString &path) { return QDir::isAbsolutePath(path) && path.startsWith('/'); }

} // namespace

void *com::loadModule(const QString &path)
{
    // A relative name would be searched for along the library path.
    if (!absolute(path))
        return nullptr;
    return loadOnce(path, QFile::encodeName(path));
}

void *com::loadTrustedModule(const QString &path, bool *refused)
{
    if (refused)
        *refused = false;
    if (!absolute(path))
        return nullptr;
    com::TrustedFile file = com::TrustedFile::open(path);
    if (!file.isOpen()) {
        if (refused)
            *refused = QFile::exists(path);
        return nullptr;
    }
    // Loaded through the descriptor, so exactly the file checked; the
    // descriptor stays open with the library, whose name it is from now on.
    // One loaded before keeps its own: this check's descriptor is closed.
    bool loaded = false;
    void *handle = loadOnce(file.resolvedPath(), QFile::encodeName(file.descriptorPath()), &loaded);
    if (loaded)
        file.release();
    return handle;
}

com::TrustedHive::TrustedHive() : file_(com::TrustedFile::open(Registry::hivePath(Hive::Machine)))
{
    if (file_.isOpen())
        readFrom_.emplace(Hive::Machine, file_.descriptorPath());
}

HRESULT CoGetClassObject(REFCLSID clsid, std::uint32_t context, void *, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    // A hive or library that another user could have written names no class.
    std::optional<QString> path;
    {
        const com::TrustedHive hive;
        if (!hive.isOpen())
            return REGDB_E_CLASSNOTREG;
        const QString key = com::classesRoot() + "\\CLSID\\" + com::guidToString(clsid) + "\\InprocServer32";
        path = Registry::readString(Hive::Machine, key, QString());
    }
    if (!path || path->isEmpty())
        return REGDB_E_CLASSNOTREG;
    bool refused = false;
    void *handle = com::loadTrustedModule(*path, &refused);
    if (!handle)
        return refused ? REGDB_E_CLASSNOTREG : CO_E_DLLNOTFOUND;
    auto get = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!get)
        return CO_E_ERRORINDLL;
    return get(clsid, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, std::uint32_t context, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    IClassFactory *factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void **>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, iid, out);
    factory->Release();
    return hr;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID *clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    QString name = QString::fromUtf16(progId);
    // Follow CurVer at most a few steps; a loop of keys ends here.
    for (int step = 0; step < 4 && !name.isEmpty(); ++step) {
        const QString key = com::classesRoot() + '\\' + name;
        if (const auto text = Registry::readString(Hive::Machine, key + "\\CLSID", QString())) {
            if (const auto id = com::guidFromString(*text)) {
                *clsid = *id;
                return S_OK;
            }
            return CO_E_CLASSSTRING;
        }
        name = Registry::readString(Hive::Machine, key + "\\CurVer", QString()).value_or(QString());
    }
    return CO_E_CLASSSTRING;
}

namespace com {

QString classesRoot() { return QStringLiteral("Software\\Classes"); }

QString progIdFromClsid(const CLSID &clsid)
{
    return Registry::readString(Hive::Machine, classesRoot() + "\\CLSID\\" + guidToString(clsid) + "\\ProgID",
                                QString())
        .value_or(QString());
}

HRESULT createByProgId(const QString &progId, REFIID iid, void **out)
{
    CLSID clsid;
    const HRESULT hr = CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progId.utf16()), &clsid);
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

} // namespace com
