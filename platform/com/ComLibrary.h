// Creating objects: class ids and ProgIDs through the registry, libraries through dlopen.
#pragma once

#include "platform/Registry.h"
#include "platform/com/ComInterfaces.h"
#include "platform/com/TrustedFile.h"

#include <QString>
#include <optional>

// Registered classes are read from the machine hive only
// (Software\Classes\CLSID\{id}\InprocServer32); only an absolute library
// path is loaded, and only when the hive and the library pass TrustedFile's
// checks (otherwise REGDB_E_CLASSNOTREG and one line on stderr): both are
// read or loaded through the descriptor that was checked. A loaded library
// stays loaded.
HRESULT CoGetClassObject(REFCLSID clsid, std::uint32_t context, void *reserved, REFIID iid, void **out);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, std::uint32_t context, REFIID iid, void **out);
// A ProgID's CLSID subkey, else that of its CurVer.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID *clsid);

namespace com {

// The registry key of the classes ("Software\Classes" of the machine hive).
QString classesRoot();
// The ProgID registered for a class id; empty when none.
QString progIdFromClsid(const CLSID &clsid);
HRESULT createByProgId(const QString &progId, REFIID iid, void **out);
// Loads a module by its absolute path (once) and hands it the program's runtime;
// null for a relative path or a file that does not load.
void *loadModule(const QString &path);
// The same for a module that decides what other users run: only a file that
// passes TrustedFile's checks, loaded through the checked descriptor.
// 'refused': the file exists but was refused (its line is on stderr).
void *loadTrustedModule(const QString &path, bool *refused = nullptr);

// The machine hive opened and checked. While it lives, this thread's reads
// of the machine hive read that open file. Not open when missing or refused.
class TrustedHive {
public:
    TrustedHive();
    bool isOpen() const { return file_.isOpen(); }

private:
    TrustedFile file_;
    std::optional<platform::HiveReadFrom> readFrom_;
};

} // namespace com
