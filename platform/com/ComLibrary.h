// Creating objects: class ids and ProgIDs through the registry, libraries through dlopen.
#pragma once

#include "platform/com/ComInterfaces.h"

#include <QString>

// Registered classes are read from the machine hive only
// (Software\Classes\CLSID\{id}\InprocServer32); only an absolute library
// path is loaded, and only while the hive and the library are owned by root
// or by the running user and writable by nobody else (otherwise
// REGDB_E_CLASSNOTREG and one line on stderr). A loaded library stays loaded.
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

} // namespace com
