// Type libraries in the registry and in module files: register, find, load.
#include "platform/Registry.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComLibrary.h"
#include "platform/com/Guid.h"
#include "platform/com/TypeLibrary.h"

#include <QDir>

#include <dlfcn.h>

using platform::Hive;
using platform::Registry;

namespace {

// The marshaller of automation interfaces.
const char *const kAutomationProxy = "{00020424-0000-0000-C000-000000000046}";

// Maps type libraries to keys under the classes root of the machine hive, and loads them from
// module files. RegisterTypeLib copies the library's attributes and documentation into a key per
// version, then writes an Interface key for each dispatch type that points at the automation
// marshaller; UnRegisterTypeLib removes those keys again. QueryPathOfRegTypeLib picks the highest
// registered minor of the asked major and reads the file path for a locale. LoadRegTypeLib runs
// that query while a TrustedHive is open, loads the module through loadTrustedModule, and then
// asks the module's exported resource function for resource 1, which is the same route LoadTypeLib
// takes for a file.
QString libKey(REFGUID libid) { return com::classesRoot() + "\\TypeLib\\" + com::guidToString(libid); }
QString versionText(std::uint16_t major, std::uint16_t minor)
{
    // Both numbers are written as unpadded hex, so major 1 and minor 10 give "1.a";
    // registeredVersion parses them back in base 16, so both sides must keep this form.
    return QString::number(major, 16) + '.' + QString::number(minor, 16);
}

// The registered version with the same major number and the highest minor one at least 'minor'.
QString registeredVersion(REFGUID libid, std::uint16_t major, std::uint16_t minor)
{
    QString best;
    // Starting below every minor lets the first matching key win; a later key replaces it only
    // with a strictly higher minor.
    int bestMinor = -1;
    for (const QString &version : Registry::subKeys(Hive::Machine, libKey(libid))) {
        const QStringList parts = version.split('.');
        bool okMajor = false, okMinor = false;
        // Skips keys not of the form major.minor and keys whose major is not hex or differs. For
        // example, asking for 1.2 with keys "1.0", "1.3", "1.a" and "2.5" ends with "1.a", minor
        // 10.
        if (parts.size() != 2 || parts[0].toUInt(&okMajor, 16) != major || !okMajor)
            continue;
        const int m = int(parts[1].toUInt(&okMinor, 16));
        if (okMinor && m >= minor && m > bestMinor) {
            best = version;
            bestMinor = m;
        }
    }
    // An empty result means nothing matched, and callers treat it as not registered.
    return best;
}

// The type library that a loaded module carries.
HRESULT typeLibOf(void *module, ITypeLib **lib)
{
    if (!module)
        return TYPE_E_CANTLOADLIBRARY;
    // A null module handle, or a module without the ComTypeLibResource export, is reported as
    // TYPE_E_CANTLOADLIBRARY.
    auto resource = reinterpret_cast<ComTypeLibResourceFn>(dlsym(module, kComTypeLibResourceExport));
    if (!resource)
        return TYPE_E_CANTLOADLIBRARY;
    return resource(1, lib);
}

} // namespace

HRESULT LoadTypeLib(LPCOLESTR path, ITypeLib **lib)
{
    if (!path || !lib)
        return E_INVALIDARG;
    *lib = nullptr;
    // A null module handle from loadModule becomes TYPE_E_CANTLOADLIBRARY in typeLibOf.
    return typeLibOf(com::loadModule(QString::fromUtf16(path)), lib);
}

HRESULT QueryPathOfRegTypeLib(REFGUID libid, std::uint16_t major, std::uint16_t minor, LCID lcid, BSTR *path)
{
    if (!path)
        return E_INVALIDARG;
    *path = nullptr;
    const QString version = registeredVersion(libid, major, minor);
    if (version.isEmpty())
        return TYPE_E_LIBNOTREGISTERED;
    const QString key = libKey(libid) + '\\' + version + '\\';
    // The library of the asked locale, else the neutral one.
    for (LCID l : {lcid, LCID(0)}) {
        // The locale is unpadded hex, as RegisterTypeLib writes it. For lcid 0x409 and version 1.0
        // this reads ...\1.0\409\win32 and then ...\1.0\0\win32. An empty value counts as absent.
        const auto file = Registry::readString(Hive::Machine, key + QString::number(l, 16) + "\\win32", QString());
        if (file && !file->isEmpty()) {
            *path = com::bstrFromQString(*file);
            return S_OK;
        }
    }
    return TYPE_E_LIBNOTREGISTERED;
}

HRESULT LoadRegTypeLib(REFGUID libid, std::uint16_t major, std::uint16_t minor, LCID lcid, ITypeLib **lib)
{
    if (!lib)
        return E_INVALIDARG;
    *lib = nullptr;
    com::Bstr path;
    HRESULT hr = TYPE_E_LIBNOTREGISTERED;
    // Loading it runs its code: the same trust as for class activation.
    if (const com::TrustedHive hive; hive.isOpen())
        hr = QueryPathOfRegTypeLib(libid, major, minor, lcid, path.out());
    if (FAILED(hr))
        return hr;
    bool refused = false;
    void *module = com::loadTrustedModule(path.text(), &refused);
    // A module refused by loadTrustedModule is reported as not registered rather than as a load
    // failure.
    return refused ? TYPE_E_LIBNOTREGISTERED : typeLibOf(module, lib);
}

HRESULT RegisterTypeLib(ITypeLib *lib, LPCOLESTR path, LPCOLESTR helpDir)
{
    if (!lib || !path)
        return E_INVALIDARG;
    TLIBATTR *attr = nullptr;
    HRESULT hr = lib->GetLibAttr(&attr);
    if (FAILED(hr))
        return hr;
    // Every attribute needed is copied out here, because ReleaseTLibAttr frees the record.
    const GUID libid = attr->guid;
    const QString key = libKey(libid) + '\\' + versionText(attr->wMajorVerNum, attr->wMinorVerNum);
    const QString locale = QString::number(attr->lcid, 16);
    const QString flags = QString::number(attr->wLibFlags);
    const QString version = versionText(attr->wMajorVerNum, attr->wMinorVerNum);
    lib->ReleaseTLibAttr(attr);

    com::Bstr name, doc;
    // Index -1 asks for the library itself. Its help string becomes the key's value, or its name
    // when the help string is empty. The call's result is not checked.
    lib->GetDocumentation(-1, name.out(), doc.out(), nullptr, nullptr);
    // Each && stops at the first failed write, so later keys stay unwritten and ok carries the
    // failure to the return.
    bool ok = Registry::writeString(Hive::Machine, key, QString(), doc.text().isEmpty() ? name.text() : doc.text()) &&
              Registry::writeString(Hive::Machine, key + '\\' + locale + "\\win32", QString(), QString::fromUtf16(path)) &&
              Registry::writeString(Hive::Machine, key + "\\FLAGS", QString(), flags);
    if (ok && helpDir)
        ok = Registry::writeString(Hive::Machine, key + "\\HELPDIR", QString(), QString::fromUtf16(helpDir));

    // Interfaces that automation can marshal: dispatch and dual interfaces.
    for (std::uint32_t i = 0; ok && i < lib->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        // Only dispatch types are written under Interface. Types whose kind or info cannot be read
        // are skipped without failing the registration.
        if (FAILED(lib->GetTypeInfoType(i, &kind)) || kind != TKIND_DISPATCH)
            continue;
        ITypeInfo *info = nullptr;
        if (FAILED(lib->GetTypeInfo(i, &info)))
            continue;
        TYPEATTR *type = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&type))) {
            com::Bstr typeName;
            lib->GetDocumentation(std::int32_t(i), typeName.out(), nullptr, nullptr, nullptr);
            const QString iface = com::classesRoot() + "\\Interface\\" + com::guidToString(type->guid);
            // A failed write here sets ok to false, which also ends the loop through its
            // condition.
            ok = Registry::writeString(Hive::Machine, iface, QString(), typeName.text()) &&
                 Registry::writeString(Hive::Machine, iface + "\\ProxyStubClsid32", QString(), kAutomationProxy) &&
                 Registry::writeString(Hive::Machine, iface + "\\TypeLib", QString(), com::guidToString(libid)) &&
                 Registry::writeString(Hive::Machine, iface + "\\TypeLib", "Version", version);
            info->ReleaseTypeAttr(type);
        }
        info->Release();
    }
    // A failure is reported with the code of the last failed registry write.
    return ok ? S_OK : HRESULT_FROM_WIN32(Registry::lastWriteErrorCode());
}

// Every key is tried; the first that cannot be removed gives the result.
HRESULT UnRegisterTypeLib(REFGUID libid, std::uint16_t major, std::uint16_t minor, LCID, SYSKIND)
{
    HRESULT result = S_OK;
    // Records only the first failure; later removals are still attempted.
    const auto remove = [&result](const QString &key) {
        if (!Registry::removeKey(Hive::Machine, key) && SUCCEEDED(result))
            result = HRESULT_FROM_WIN32(Registry::lastWriteErrorCode());
    };
    const QString interfaces = com::classesRoot() + "\\Interface";
    // Every interface whose TypeLib value parses to this library id is removed, whatever version
    // it was registered with.
    for (const QString &iid : Registry::subKeys(Hive::Machine, interfaces)) {
        const QString key = interfaces + '\\' + iid + "\\TypeLib";
        const auto owner = Registry::readString(Hive::Machine, key, QString());
        if (owner && com::guidFromString(*owner) == libid)
            remove(interfaces + '\\' + iid);
    }
    const QString key = libKey(libid) + '\\' + versionText(major, minor);
    // An earlier failure to remove an interface takes precedence over reporting the library as not
    // registered.
    if (!Registry::keyExists(Hive::Machine, key))
        return FAILED(result) ? result : TYPE_E_LIBNOTREGISTERED;
    remove(key);
    // The library id's key goes only after its last version key is gone.
    if (Registry::subKeys(Hive::Machine, libKey(libid)).isEmpty())
        remove(libKey(libid));
    return result;
}
