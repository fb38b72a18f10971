// Type information: ITypeInfo and ITypeLib with their records, in the automation layout.
#pragma once

#include "platform/com/ComInterfaces.h"

using MEMBERID = DISPID;
using HREFTYPE = std::uint32_t;

// The values are fixed explicitly because type records store them as plain 32-bit integers, so
// reordering the enumerators does not change them.
enum TYPEKIND : std::int32_t {
    TKIND_ENUM = 0,
    TKIND_RECORD = 1,
    TKIND_MODULE = 2,
    TKIND_INTERFACE = 3,
    TKIND_DISPATCH = 4,
    TKIND_COCLASS = 5,
    TKIND_ALIAS = 6,
    TKIND_UNION = 7,
};

enum FUNCKIND : std::int32_t { FUNC_VIRTUAL = 0, FUNC_PUREVIRTUAL = 1, FUNC_NONVIRTUAL = 2, FUNC_STATIC = 3, FUNC_DISPATCH = 4 };
// The invoke kinds are distinct bits, so a set of them fits in one mask.
enum INVOKEKIND : std::int32_t { INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4, INVOKE_PROPERTYPUTREF = 8 };
enum CALLCONV : std::int32_t { CC_CDECL = 1, CC_STDCALL = 4 };
enum VARKIND : std::int32_t { VAR_PERINSTANCE = 0, VAR_STATIC = 1, VAR_CONST = 2, VAR_DISPATCH = 3 };
enum SYSKIND : std::int32_t { SYS_WIN16 = 0, SYS_WIN32 = 1, SYS_MAC = 2, SYS_WIN64 = 3 };

// Type flags are bits of TYPEATTR::wTypeFlags, and their values are chosen to fit in its 16 bits.
enum : std::uint16_t {
    TYPEFLAG_FAPPOBJECT = 0x1,
    TYPEFLAG_FCANCREATE = 0x2,
    TYPEFLAG_FHIDDEN = 0x10,
    TYPEFLAG_FDUAL = 0x40,
    TYPEFLAG_FNONEXTENSIBLE = 0x80,
    TYPEFLAG_FOLEAUTOMATION = 0x100,
    TYPEFLAG_FRESTRICTED = 0x200,
    TYPEFLAG_FDISPATCHABLE = 0x1000,
};
// These are the flags GetImplTypeFlags returns for one implemented interface of a class, combined
// with bitwise or.
enum : std::int32_t { IMPLTYPEFLAG_FDEFAULT = 0x1, IMPLTYPEFLAG_FSOURCE = 0x2, IMPLTYPEFLAG_FRESTRICTED = 0x4 };
// Parameter flags go into PARAMDESC::wParamFlags; PARAMFLAG_NONE is zero, so an empty mask means
// that no direction was recorded.
enum : std::uint16_t { PARAMFLAG_NONE = 0, PARAMFLAG_FIN = 0x1, PARAMFLAG_FOUT = 0x2, PARAMFLAG_FRETVAL = 0x8 };
enum : std::uint16_t { FUNCFLAG_FRESTRICTED = 0x1, FUNCFLAG_FHIDDEN = 0x40 };
enum : std::uint16_t { LIBFLAG_FRESTRICTED = 0x1, LIBFLAG_FCONTROL = 0x2, LIBFLAG_FHIDDEN = 0x4 };

// A member id that names no member, with the same value as DISPID_UNKNOWN.
inline constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;

inline constexpr HRESULT DISP_E_BADINDEX = MakeHr(0x8002000B);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHr(0x8002802B);
inline constexpr HRESULT TYPE_E_WRONGTYPEKIND = MakeHr(0x8002802A);
inline constexpr HRESULT TYPE_E_BADMODULEKIND = MakeHr(0x800288BD);
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = MakeHr(0x8002801D);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = MakeHr(0x80029C4A);

// Only declared here, since TYPEDESC holds nothing but a pointer to it.
struct ARRAYDESC;

// Which union member is meaningful depends on vt: lptdesc for pointer types and hreftype for
// user-defined types; reading another member is undefined.
struct TYPEDESC {
    union {
        TYPEDESC *lptdesc; // VT_PTR: what it points to
        ARRAYDESC *lpadesc;
        HREFTYPE hreftype; // VT_USERDEFINED
    };
    VARTYPE vt;
};

struct IDLDESC {
    std::uintptr_t dwReserved;
    std::uint16_t wIDLFlags;
};

// Only declared here, because PARAMDESC refers to it through a pointer.
struct PARAMDESCEX;
struct PARAMDESC {
    PARAMDESCEX *pparamdescex;
    std::uint16_t wParamFlags;
};

// A type plus either IDL flags or parameter flags in a union; for a parameter, as in
// FUNCDESC::lprgelemdescParam, paramdesc is the member to use.
struct ELEMDESC {
    TYPEDESC tdesc;
    union {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
};

// Returned by GetTypeAttr and handed back through ReleaseTypeAttr; cFuncs, cVars and cImplTypes
// bound the indices accepted by GetFuncDesc, GetVarDesc and the impl-type calls.
struct TYPEATTR {
    GUID guid;
    LCID lcid;
    std::uint32_t dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    OLECHAR *lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    std::uint16_t cFuncs;
    std::uint16_t cVars;
    std::uint16_t cImplTypes;
    std::uint16_t cbSizeVft;
    std::uint16_t cbAlignment;
    std::uint16_t wTypeFlags;
    std::uint16_t wMajorVerNum;
    std::uint16_t wMinorVerNum;
    // Meaningful for TKIND_ALIAS, where it is the aliased type.
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};

// lprgelemdescParam points at cParams entries, of which the last cParamsOpt are optional;
// lprgscode holds cScodes codes.
struct FUNCDESC {
    MEMBERID memid;
    HRESULT *lprgscode;
    ELEMDESC *lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    std::int16_t cParams;
    std::int16_t cParamsOpt;
    std::int16_t oVft;
    std::int16_t cScodes;
    // The return type of the function.
    ELEMDESC elemdescFunc;
    std::uint16_t wFuncFlags;
};

// varkind selects the union member: lpvarValue for VAR_CONST and oInst for VAR_PERINSTANCE.
struct VARDESC {
    MEMBERID memid;
    OLECHAR *lpstrSchema;
    union {
        ULONG oInst;
        VARIANT *lpvarValue; // VAR_CONST
    };
    ELEMDESC elemdescVar;
    std::uint16_t wVarFlags;
    VARKIND varkind;
};

// Returned by ITypeLib::GetLibAttr and handed back through ReleaseTLibAttr.
struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    std::uint16_t wMajorVerNum;
    std::uint16_t wMinorVerNum;
    std::uint16_t wLibFlags;
};

struct ITypeComp;
struct ITypeLib;

// Each GetTypeAttr, GetFuncDesc or GetVarDesc result must go back through the matching Release
// method of the same object, rather than being freed by the caller.
struct ITypeInfo : IUnknown {
    virtual HRESULT GetTypeAttr(TYPEATTR **attr) = 0;
    virtual HRESULT GetTypeComp(ITypeComp **comp) = 0;
    virtual HRESULT GetFuncDesc(std::uint32_t index, FUNCDESC **desc) = 0;
    virtual HRESULT GetVarDesc(std::uint32_t index, VARDESC **desc) = 0;
    virtual HRESULT GetNames(MEMBERID id, BSTR *names, std::uint32_t maxNames, std::uint32_t *count) = 0;
    virtual HRESULT GetRefTypeOfImplType(std::uint32_t index, HREFTYPE *ref) = 0;
    virtual HRESULT GetImplTypeFlags(std::uint32_t index, std::int32_t *flags) = 0;
    virtual HRESULT GetIDsOfNames(OLECHAR **names, std::uint32_t count, MEMBERID *ids) = 0;
    virtual HRESULT Invoke(void *instance, MEMBERID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *result,
                           EXCEPINFO *excep, std::uint32_t *argErr) = 0;
    virtual HRESULT GetDocumentation(MEMBERID id, BSTR *name, BSTR *doc, std::uint32_t *helpContext,
                                     BSTR *helpFile) = 0;
    virtual HRESULT GetDllEntry(MEMBERID id, INVOKEKIND kind, BSTR *dll, BSTR *name, std::uint16_t *ordinal) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo **info) = 0;
    virtual HRESULT AddressOfMember(MEMBERID id, INVOKEKIND kind, void **address) = 0;
    virtual HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) = 0;
    virtual HRESULT GetMops(MEMBERID id, BSTR *mops) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib **lib, std::uint32_t *index) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR *attr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC *desc) = 0;
    virtual void ReleaseVarDesc(VARDESC *desc) = 0;
};

struct ITypeLib : IUnknown {
    virtual std::uint32_t GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, ITypeInfo **info) = 0;
    virtual HRESULT GetTypeInfoType(std::uint32_t index, TYPEKIND *kind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo **info) = 0;
    virtual HRESULT GetLibAttr(TLIBATTR **attr) = 0;
    virtual HRESULT GetTypeComp(ITypeComp **comp) = 0;
    // Index -1 documents the library itself.
    virtual HRESULT GetDocumentation(std::int32_t index, BSTR *name, BSTR *doc, std::uint32_t *helpContext,
                                     BSTR *helpFile) = 0;
    // found receives a nonzero value when the name occurs in the library.
    virtual HRESULT IsName(OLECHAR *name, ULONG hash, std::int32_t *found) = 0;
    // On input, found is the capacity of infos and ids; on output, it is the number of matches
    // filled in.
    virtual HRESULT FindName(OLECHAR *name, ULONG hash, ITypeInfo **infos, MEMBERID *ids, std::uint16_t *found) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR *attr) = 0;
};

// These interface and library ids are fixed by the automation standard, and QueryInterface
// compares them exactly.
inline constexpr GUID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_ITypeLib = {0x00020402, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID LIBID_stdole = {0x00020430, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
