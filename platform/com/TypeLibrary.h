// A type library described by one static table; ITypeLib and ITypeInfo answer from it.
#pragma once

#include "platform/com/DispatchTable.h"
#include "platform/com/TypeInfo.h"

namespace com {

// An interface a type implements or derives from, by name, with its IMPLTYPEFLAG_ flags.
struct TypeImpl {
    const char16_t *type;
    std::int32_t flags;
};

struct EnumConst {
    const char16_t *name;
    LONG value;
};

// One type of the library:
// - TKIND_DISPATCH: a dispatch interface over 'members'; with TYPEFLAG_FDUAL a
//   dual interface, whose table view (TKIND_INTERFACE) is its implemented type -1;
// - TKIND_INTERFACE: an interface described only by name, identity and table size
//   ('firstSlot'), as the standard ones are;
// - TKIND_ENUM: the constants;
// - TKIND_COCLASS: the interfaces of 'impls'.
// 'impls' of an interface names its base. Names refer to this library's types,
// then to the standard ones (IUnknown, IDispatch).
struct TypeEntry {
    TYPEKIND kind;
    const char16_t *name;
    const GUID *guid = nullptr;
    const char16_t *help = nullptr;
    std::uint16_t flags = 0;
    const DispTable *members = nullptr;
    std::uint16_t firstSlot = 0; // table slots before the first member
    const TypeImpl *impls = nullptr;
    std::size_t implCount = 0;
    const EnumConst *consts = nullptr;
    std::size_t constCount = 0;
};

struct TypeLibDescription {
    const char16_t *name;
    const GUID *libid;
    std::uint16_t major;
    std::uint16_t minor;
    LCID lcid;
    const char16_t *help;
    const char16_t *helpFile;
    const TypeEntry *types;
    std::size_t count;
};

// The type library of a description, made on first use and kept for the life of
// the module (as a loaded type library stays loaded); a reference is added.
ITypeLib *typeLibOf(const TypeLibDescription &description);
// The standard types the libraries refer to: IUnknown and IDispatch.
ITypeLib *standardTypeLib();

// Member ids of enumeration constants: this base plus the constant's index.
inline constexpr MEMBERID kEnumConstMemberId = 0x40000000;

} // namespace com

// Loading a library's type information: from a module file (an absolute path;
// the module hands out its type library as the resource 1), or through the
// registration of its library id under Software\Classes\TypeLib of the machine hive.
HRESULT LoadTypeLib(LPCOLESTR path, ITypeLib **lib);
HRESULT LoadRegTypeLib(REFGUID libid, std::uint16_t major, std::uint16_t minor, LCID lcid, ITypeLib **lib);
HRESULT QueryPathOfRegTypeLib(REFGUID libid, std::uint16_t major, std::uint16_t minor, LCID lcid, BSTR *path);
// Writes the library's key (version, help string, path, flags, help folder) and
// the keys of its automation interfaces; the first failing write stops the work.
HRESULT RegisterTypeLib(ITypeLib *lib, LPCOLESTR path, LPCOLESTR helpDir);
// Removes the version's key (the library id's key when nothing else is left)
// and the interfaces registered for the library id.
HRESULT UnRegisterTypeLib(REFGUID libid, std::uint16_t major, std::uint16_t minor, LCID lcid, SYSKIND syskind);

// The export through which a module hands out its type library.
using ComTypeLibResourceFn = HRESULT (*)(std::uint32_t id, ITypeLib **lib);
inline constexpr const char *kComTypeLibResourceExport = "ComTypeLibResource";
