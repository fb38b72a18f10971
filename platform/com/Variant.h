// VARIANT with the types the telephony members use, and its operations.
#pragma once

#include "platform/com/ComTypes.h"

struct IUnknown;
struct IDispatch;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_USERDEFINED = 29,
    VT_BYREF = 0x4000,
};

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct VARIANT {
    VARTYPE vt;
    std::uint16_t wReserved1;
    std::uint16_t wReserved2;
    std::uint16_t wReserved3;
    union {
        std::int64_t llVal;
        std::uint64_t ullVal;
        LONG lVal;
        ULONG ulVal;
        std::int16_t iVal;
        std::uint16_t uiVal;
        std::int8_t cVal;
        std::uint8_t bVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown *punkVal;
        IDispatch *pdispVal;
        LONG *plVal;
        BSTR *pbstrVal;
        VARIANT *pvarVal;
        void *byref;
        void *record[2];
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT *v);
// Frees a BSTR, releases an interface, and leaves VT_EMPTY.
HRESULT VariantClear(VARIANT *v);
// Deep copy: a new BSTR, an added reference.
HRESULT VariantCopy(VARIANT *dest, const VARIANT *src);
// Conversions between the numeric types, VT_BOOL and VT_BSTR, following
// references; a text converts to a number when all of it reads as one. A
// number converts to the text of its exact value (a double or float that is
// a whole number to its digits, without exponent); one whose value its type
// cannot tell from a neighbour's is refused (DISP_E_OVERFLOW), as are NaN
// (DISP_E_TYPEMISMATCH) and the infinities.
HRESULT VariantChangeType(VARIANT *dest, const VARIANT *src, std::uint16_t flags, VARTYPE vt);
