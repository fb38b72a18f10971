// Compares each member reached through its vtable slot with the same member through Invoke by name.
#pragma once

#include "tests/telephony/com/ComTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace abicheck {

// Calls slot 'index' of the interface as a client that knows only the table does.
template <class... A> HRESULT slot(void *iface, int index, A... args)
{
    using Fn = HRESULT (*)(void *, A...);
    // Takes the object's first pointer as its table and calls entry index with the object as the
    // first argument. The types of args must match the slot's signature exactly.
    return reinterpret_cast<Fn>((*reinterpret_cast<void ***>(iface))[index])(iface, args...);
}

// A row owns its args: check() clears them once the row is done.
struct Row {
    // Looked up through Invoke in lower case.
    QString name;
    std::vector<VARIANT> args;
    // Makes the table call and stores its result in the VARIANT, which is left empty when the call
    // fails.
    std::function<HRESULT(void *, VARIANT *)> viaSlot;
};

inline QString describe(const VARIANT &v)
{
    switch (v.vt) {
    case VT_EMPTY: return "empty";
    case VT_I4: return "i4 " + QString::number(v.lVal);
    case VT_BSTR: return "bstr " + com::qstringFromBstr(v.bstrVal);
    case VT_DISPATCH: {
        if (!v.pdispVal)
            return "dispatch null";
        // A dispatch result is described by its IUnknown identity pointer, so two interface
        // pointers to one object describe alike. The reference QueryInterface added is released at
        // once, and only the pointer's value is used.
        IUnknown *id = nullptr;
        v.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&id));
        id->Release();
        return QString("dispatch %1").arg(quintptr(id));
    }
    case VT_UNKNOWN: return v.punkVal ? "unknown" : "unknown null";
    default: return "vt " + QString::number(v.vt);
    }
}

// Rows in table order: row i must sit in slot 7 + i.
inline void check(IDispatch *obj, std::vector<Row> rows)
{
    for (Row &row : rows) {
        VARIANT a;
        VariantInit(&a);
        // Clears the thread's error info so that the text taken after the slot call comes from
        // that call alone.
        SetErrorInfo(0, nullptr);
        const HRESULT h1 = row.viaSlot(obj, &a);
        const QString t1 = takeErrorText();
        VARIANT b;
        EXCEPINFO ex{};
        HRESULT h2 = invokeByName(obj, row.name.toLower(), row.args, &b, &ex);
        QString t2 = takeErrorText();
        // An exception from Invoke is unpacked into its scode and description, so it compares with
        // the HRESULT and error text of the slot call. Its source and help file are freed unread.
        if (h2 == DISP_E_EXCEPTION) {
            h2 = ex.scode;
            t2 = bstrText(ex.bstrDescription);
            SysFreeString(ex.bstrSource);
            SysFreeString(ex.bstrHelpFile);
        }
        EXPECT_EQ(h1, h2) << row.name.toStdString();
        EXPECT_EQ(t1, t2) << row.name.toStdString();
        EXPECT_EQ(describe(a), describe(b)) << row.name.toStdString();
        VariantClear(&a);
        VariantClear(&b);
        for (VARIANT &arg : row.args)
            VariantClear(&arg);
    }
}

// Row builders by the member's shape.
inline Row method(const QString &name, int index)
{
    return {name, {}, [index](void *o, VARIANT *) { return slot(o, index); }};
}
inline Row methodText(const QString &name, int index, BSTR arg)
{
    VARIANT v;
    VariantInit(&v);
    // The Invoke path gets a new copy of arg, which check clears. The slot call gets arg itself,
    // which stays the caller's.
    v.vt = VT_BSTR, v.bstrVal = SysAllocStringLen(arg, SysStringLen(arg));
    return {name, {v}, [index, arg](void *o, VARIANT *) { return slot(o, index, arg); }};
}
inline Row getText(const QString &name, int index)
{
    return {name, {}, [index](void *o, VARIANT *r) {
                BSTR b = nullptr;
                const HRESULT hr = slot(o, index, &b);
                if (SUCCEEDED(hr))
                    r->vt = VT_BSTR, r->bstrVal = b;
                return hr;
            }};
}
inline Row getLong(const QString &name, int index)
{
    return {name, {}, [index](void *o, VARIANT *r) {
                LONG v = 0;
                const HRESULT hr = slot(o, index, &v);
                if (SUCCEEDED(hr))
                    r->vt = VT_I4, r->lVal = v;
                return hr;
            }};
}
template <class I> Row getObject(const QString &name, int index, std::vector<VARIANT> args = {})
{
    return {name, args, [index, args](void *o, VARIANT *r) {
                I *p = nullptr;
                HRESULT hr;
                if (args.empty())
                    hr = slot(o, index, &p);
                else if (args[0].vt == VT_I4)
                    hr = slot(o, index, args[0].lVal, &p);
                else if (args[0].vt == VT_BSTR && args.size() == 1 && std::is_same_v<I, ICall>)
                    hr = slot(o, index, args[0].bstrVal, &p);
                else
                    hr = slot(o, index, args[0], &p);
                if (SUCCEEDED(hr)) {
                    // Interfaces derived from IDispatch are stored as VT_DISPATCH so that describe
                    // compares their identity. Any other interface is described only as "unknown"
                    // or "unknown null".
                    if constexpr (std::is_base_of_v<IDispatch, I>)
                        r->vt = VT_DISPATCH, r->pdispVal = p;
                    else
                        r->vt = VT_UNKNOWN, r->punkVal = p;
                }
                return hr;
            }};
}

} // namespace abicheck
