// VARIANT operations: clear, copy and the conversions the members need.
#include "platform/com/Variant.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComInterfaces.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <limits>

// Clears, copies and changes the type of VARIANTs. BSTRs and interface pointers are owned, except
// when VT_BYREF is set. VariantChangeType reads numbers through numberOf, turns them into text
// through numberText and floatText, and supports only BSTR, I4, I2, UI4, R8 and BOOL as targets.
// It builds the result in a local VARIANT and clears the destination only once the conversion has
// succeeded, so a failure leaves the destination as it was.
void VariantInit(VARIANT *v)
{
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    // Writing llVal zeroes the 64-bit value member.
    v->llVal = 0;
}

HRESULT VariantClear(VARIANT *v)
{
    if (!v)
        return E_INVALIDARG;
    // A by-reference VARIANT owns nothing, so only its type is reset.
    if (!(v->vt & VT_BYREF)) {
        switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (v->punkVal)
                v->punkVal->Release();
            break;
        default:
            break;
        }
    }
    // The VARIANT is reset to VT_EMPTY, which makes a second clear harmless.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT *dest, const VARIANT *src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    // A self-copy would otherwise clear its own source before reading it.
    if (dest == src)
        return S_OK;
    VARIANT tmp = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt == VT_BSTR && src->bstrVal) {
            // Copying with the explicit length keeps any embedded null characters.
            tmp.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!tmp.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
            src->punkVal->AddRef();
        }
    }
    // dest is cleared only after the string copy has succeeded. Other kinds are copied shallowly,
    // and by-reference values keep pointing at the same data.
    VariantClear(dest);
    *dest = tmp;
    return S_OK;
}

namespace {

// The value of a numeric VARIANT (references followed once), or nothing.
bool numberOf(const VARIANT &v, long double &out, bool &isInteger)
{
    const bool ref = (v.vt & VT_BYREF) != 0;
    isInteger = true;
    switch (v.vt & ~VT_BYREF) {
    case VT_I1: out = ref ? *static_cast<std::int8_t *>(v.byref) : v.cVal; return true;
    case VT_UI1: out = ref ? *static_cast<std::uint8_t *>(v.byref) : v.bVal; return true;
    case VT_I2: out = ref ? *static_cast<std::int16_t *>(v.byref) : v.iVal; return true;
    case VT_UI2: out = ref ? *static_cast<std::uint16_t *>(v.byref) : v.uiVal; return true;
    // VT_BOOL is read as its number, so VARIANT_TRUE gives -1.
    case VT_BOOL: out = ref ? *static_cast<VARIANT_BOOL *>(v.byref) : v.boolVal; return true;
    case VT_I4:
    case VT_INT: out = ref ? *static_cast<LONG *>(v.byref) : v.lVal; return true;
    case VT_UI4:
    case VT_UINT: out = ref ? *static_cast<ULONG *>(v.byref) : v.ulVal; return true;
    case VT_I8: out = ref ? *static_cast<std::int64_t *>(v.byref) : v.llVal; return true;
    case VT_UI8: out = ref ? *static_cast<std::uint64_t *>(v.byref) : v.ullVal; return true;
    case VT_R4: out = ref ? *static_cast<float *>(v.byref) : v.fltVal; isInteger = false; return true;
    case VT_R8: out = ref ? *static_cast<double *>(v.byref) : v.dblVal; isInteger = false; return true;
    default: return false;
    }
}

// A double or float as text that reads back as the same value: an integral
// one as its whole digits (never with an exponent, which a number dialled
// would carry along), a fraction in its shortest exact form. Beyond the
// integers the type tells apart (2^53, 2^24) the value may already differ
// from the one meant, and no text says which: refused.
template <typename F> HRESULT floatText(F value, QString &text)
{
    if (std::isnan(value))
        return DISP_E_TYPEMISMATCH;
    // The limit is 2^53 for double and 2^24 for float.
    constexpr F exactBelow = F(std::uint64_t(1) << std::numeric_limits<F>::digits);
    if (std::isinf(value) || std::fabs(value) >= exactBelow)
        return DISP_E_OVERFLOW;
    // Whole values print without a fraction or exponent: 3.0 gives "3" and 1e15 gives
    // "1000000000000000".
    if (value == std::trunc(value)) {
        text = QString::number(static_cast<long long>(value));
        return S_OK;
    }
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back as the same value.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return DISP_E_OVERFLOW;
    text = QString::fromLatin1(buffer, int(end - buffer)).toUpper(); // "1.5E-07", as the platform writes it
    return S_OK;
}

// The text of a numeric VARIANT, exact for every type.
HRESULT numberText(const VARIANT &v, QString &text)
{
    const bool ref = (v.vt & VT_BYREF) != 0;
    switch (v.vt & ~VT_BYREF) {
    case VT_I8:
        text = QString::number(qlonglong(ref ? *static_cast<std::int64_t *>(v.byref) : v.llVal));
        return S_OK;
    case VT_UI8:
        text = QString::number(qulonglong(ref ? *static_cast<std::uint64_t *>(v.byref) : v.ullVal));
        return S_OK;
    case VT_R8: return floatText(ref ? *static_cast<double *>(v.byref) : v.dblVal, text);
    case VT_R4: return floatText(ref ? *static_cast<float *>(v.byref) : v.fltVal, text);
    default: break;
    }
    long double n;
    bool integer;
    if (!numberOf(v, n, integer))
        return DISP_E_TYPEMISMATCH;
    // A long long holds every remaining type, including all 32-bit and boolean values.
    text = QString::number(static_cast<long long>(n)); // every other type fits
    return S_OK;
}

BSTR textOf(const VARIANT &v)
{
    if (v.vt == VT_BSTR)
        return v.bstrVal;
    // A BSTR held by reference is followed once.
    if (v.vt == (VT_BSTR | VT_BYREF))
        return *v.pbstrVal;
    return nullptr;
}

} // namespace

HRESULT VariantChangeType(VARIANT *dest, const VARIANT *src, std::uint16_t, VARTYPE vt)
{
    if (!dest || !src)
        return E_INVALIDARG;
    // A reference must point somewhere, and a reference to a VARIANT may not
    // point to another such reference (a caller's loop would never end).
    if ((src->vt & VT_BYREF) && !src->byref)
        return E_INVALIDARG;
    // Only one level of VARIANT reference is followed before recursing.
    if (src->vt == (VT_VARIANT | VT_BYREF)) {
        if (src->pvarVal->vt == (VT_VARIANT | VT_BYREF))
            return E_INVALIDARG;
        return VariantChangeType(dest, src->pvarVal, 0, vt);
    }
    if (dest == src && src->vt == vt)
        return S_OK;
    VARIANT out;
    VariantInit(&out);
    if (src->vt == vt) {
        HRESULT hr = VariantCopy(&out, src);
        if (FAILED(hr))
            return hr;
    } else if (vt == VT_BSTR) {
        long double n;
        bool integer;
        QString text;
        if ((src->vt & ~VT_BYREF) == VT_BSTR)
            text = com::qstringFromBstr(textOf(*src));
        else if (src->vt == VT_EMPTY)
            text.clear();
        else if ((src->vt & ~VT_BYREF) == VT_BOOL && numberOf(*src, n, integer))
            text = n != 0 ? QStringLiteral("True") : QStringLiteral("False");
        else if (const HRESULT hr = numberText(*src, text); FAILED(hr))
            return hr;
        out.vt = VT_BSTR;
        out.bstrVal = com::bstrFromQString(text);
    } else if (vt == VT_I4 || vt == VT_I2 || vt == VT_UI4 || vt == VT_R8 || vt == VT_BOOL) {
        long double n = 0;
        bool integer = true;
        if ((src->vt & ~VT_BYREF) == VT_BSTR) {
            bool ok = false;
            const QString text = com::qstringFromBstr(textOf(*src)).trimmed();
            const double d = text.toDouble(&ok);
            if (!ok)
                return DISP_E_TYPEMISMATCH;
            n = d;
        } else if (src->vt == VT_EMPTY) {
            n = 0;
        } else if (!numberOf(*src, n, integer)) {
            return DISP_E_TYPEMISMATCH;
        }
        // NaN is no number to count with: it overflows every integer as infinity does.
        if (vt != VT_R8 && vt != VT_BOOL && std::isnan(n))
            return DISP_E_OVERFLOW;
        // The default rounding mode rounds halves to even: 2.5 becomes 2 and 3.5 becomes 4.
        if (vt != VT_R8 && vt != VT_BOOL)
            n = std::nearbyint(n);
        out.vt = vt;
        switch (vt) {
        case VT_I4:
            // The range check runs after rounding, so 2147483647.4 still fits in VT_I4.
            if (n < std::numeric_limits<LONG>::min() || n > std::numeric_limits<LONG>::max())
                return DISP_E_OVERFLOW;
            out.lVal = static_cast<LONG>(n);
            break;
        case VT_I2:
            if (n < -32768 || n > 32767)
                return DISP_E_OVERFLOW;
            out.iVal = static_cast<std::int16_t>(n);
            break;
        case VT_UI4:
            if (n < 0 || n > std::numeric_limits<ULONG>::max())
                return DISP_E_OVERFLOW;
            out.ulVal = static_cast<ULONG>(n);
            break;
        case VT_R8: out.dblVal = double(n); break;
        // Any nonzero value becomes VARIANT_TRUE. NaN compares unequal to 0, so it becomes True as
        // well.
        default: out.boolVal = n != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
        }
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    // The destination is cleared only now, after every check has passed.
    VariantClear(dest);
    *dest = out;
    return S_OK;
}
