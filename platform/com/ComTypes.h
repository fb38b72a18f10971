// Base types, result codes and GUIDs of the COM runtime, with the Windows widths.
#pragma once

#include <cstddef>
#include <cstdint>

using HRESULT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DISPID = std::int32_t;
using LCID = std::uint32_t;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR *;
using LPCOLESTR = const OLECHAR *;

// Data1, Data2, Data3 and Data4 take 4, 2, 2 and 8 bytes, 16 in all.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    // Compares field by field inside a constexpr function, so GUIDs can be compared in constant
    // expressions, where memcmp cannot be used.
    friend constexpr bool operator==(const GUID &a, const GUID &b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const GUID &;
using REFCLSID = const GUID &;
using REFGUID = const GUID &;

// Turns a bit pattern written in hex into the signed HRESULT; since C++20 the conversion wraps
// modulo 2^32, so 0x80004005 becomes a negative value.
constexpr HRESULT MakeHr(std::uint32_t v) { return static_cast<HRESULT>(v); }
// Only the sign bit decides success: S_FALSE (1) succeeds as S_OK does, and every code made from a
// pattern with the top bit set fails.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// A Windows error code (ERROR_DISK_FULL 112 ...) as the HRESULT of facility Win32.
constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t error)
{
    // Only the low 16 bits of the error are kept: 112 (0x70) gives 0x80070070, and so does
    // 0x10070; an error of 0 gives S_OK rather than a failure.
    return error == 0 ? 0 : MakeHr((error & 0xFFFF) | 0x80070000u);
}

// S_FALSE succeeds but differs from S_OK, so a caller that tests == S_OK, as fillExcepInfo does
// with GetErrorInfo, treats it as no result.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHr(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHr(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHr(0x80004003);
inline constexpr HRESULT E_FAIL = MakeHr(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeHr(0x8000FFFF);
// These three equal HRESULT_FROM_WIN32 of 5, 0xE and 0x57.
inline constexpr HRESULT E_ACCESSDENIED = MakeHr(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHr(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHr(0x80070057);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHr(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHr(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHr(0x80020004);
// dispInvoke passes DISP_E_TYPEMISMATCH and DISP_E_OVERFLOW straight back with the argument's
// index in argErr; any other failing code becomes DISP_E_EXCEPTION when an EXCEPINFO is given.
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHr(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHr(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = MakeHr(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHr(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = MakeHr(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHr(0x8002000A);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHr(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHr(0x8002000F);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHr(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHr(0x80040111);
// CoGetClassObject answers this for a context without CLSCTX_INPROC_SERVER, for a hive that is not
// open, for a missing or empty InprocServer32 path and for a library that exists but is refused.
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHr(0x80040154);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHr(0x800401F3);
// CoGetClassObject answers CO_E_DLLNOTFOUND when the library does not load and was not refused,
// and CO_E_ERRORINDLL when it lacks DllGetClassObject.
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHr(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHr(0x800401F9);
// ConnectionPoint answers these for an unknown or emptied cookie, for a full sink list and for a
// sink that does not answer the connection interface.
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHr(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeHr(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHr(0x80040202);

// Invoke flags and special dispatch ids.
inline constexpr std::uint16_t DISPATCH_METHOD = 0x1;
// The flags are bits: dispInvoke accepts a call when its flags share any bit with the member's, so
// DISPATCH_METHOD | DISPATCH_PROPERTYGET (0x3) reaches either kind of member.
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 0x2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 0x4;
inline constexpr DISPID DISPID_VALUE = 0;
// dispGetIDsOfNames writes this into every id slot before matching, so an unmatched name reads
// back as -1.
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_NEWENUM = -4;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;

inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;

// IID_NULL is the only iid that dispInvoke accepts for Invoke, and the one that
// ConnectionPoint::fire passes.
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr GUID IID_NULL = GUID_NULL;
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IEnumVARIANT = {0x00020404, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr GUID IID_ISupportErrorInfo = {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr GUID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr GUID IID_IEnumConnectionPoints = {0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr GUID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr GUID IID_IEnumConnections = {0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
