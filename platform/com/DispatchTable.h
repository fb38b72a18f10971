// Late binding driven by one table per interface: GetIDsOfNames and Invoke.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComInterfaces.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace com {

// Calls one member on the interface pointer 'self' with the arguments of 'params'.
using DispInvoker = HRESULT (*)(IDispatch *self, DISPPARAMS *params, VARIANT *result, std::uint32_t *argErr);

struct DispMember {
    const char16_t *name;
    DISPID id;
    std::uint16_t flags; // DISPATCH_METHOD or DISPATCH_PROPERTYGET
    std::uint32_t inArgs;
    DispInvoker invoke;
};

struct DispTable {
    const IID *iid;
    const DispMember *members;
    std::size_t count;
};

// Names compare without regard to case; further names (parameters) are unknown.
HRESULT dispGetIDsOfNames(const DispTable &table, OLECHAR **names, std::uint32_t count, DISPID *ids);
// A failing member fills 'excep' from the thread's error object (when the
// object supports error info for the interface) and answers DISP_E_EXCEPTION;
// without 'excep' its own HRESULT is returned.
HRESULT dispInvoke(const DispTable &table, IDispatch *self, DISPID id, REFIID iid, std::uint16_t flags,
                   DISPPARAMS *params, VARIANT *result, EXCEPINFO *excep, std::uint32_t *argErr);
// Fills an EXCEPINFO from the thread's error object (if any) for a failed call.
void fillExcepInfo(EXCEPINFO *excep, HRESULT hr);

namespace detail {

template <class T> struct MemberSig;
template <class I, class... A> struct MemberSig<HRESULT (I::*)(A...)> {
    using Iface = I;
    using Args = std::tuple<A...>;
    static constexpr std::size_t count = sizeof...(A);
};

template <class T> constexpr bool isOut = std::is_pointer_v<T> && !std::is_same_v<T, BSTR>;

template <class Sig> constexpr std::size_t inCount()
{
    if constexpr (Sig::count == 0)
        return 0;
    else
        return isOut<std::tuple_element_t<Sig::count - 1, typename Sig::Args>> ? Sig::count - 1 : Sig::count;
}

template <class T> struct InArg;
template <> struct InArg<LONG> {
    VARIANT v{};
    HRESULT load(const VARIANT &src) { return VariantChangeType(&v, &src, 0, VT_I4); }
    LONG get() { return v.lVal; }
    ~InArg() { VariantClear(&v); }
};
template <> struct InArg<BSTR> {
    VARIANT v{};
    HRESULT load(const VARIANT &src) { return VariantChangeType(&v, &src, 0, VT_BSTR); }
    BSTR get() { return v.bstrVal; }
    ~InArg() { VariantClear(&v); }
};
template <> struct InArg<VARIANT> {
    VARIANT v{};
    HRESULT load(const VARIANT &src)
    {
        v = src.vt == (VT_VARIANT | VT_BYREF) ? *src.pvarVal : src;
        return S_OK;
    }
    VARIANT get() { return v; }
};

template <class T> struct OutArg;
template <> struct OutArg<BSTR *> {
    BSTR val = nullptr;
    BSTR *ptr() { return &val; }
    void store(VARIANT *r)
    {
        if (r) {
            r->vt = VT_BSTR;
            r->bstrVal = val;
        } else {
            SysFreeString(val);
        }
    }
    void drop() { SysFreeString(val); }
};
template <class E>
    requires(std::is_enum_v<E> || std::is_same_v<E, LONG>)
struct OutArg<E *> {
    E val{};
    E *ptr() { return &val; }
    void store(VARIANT *r)
    {
        if (r) {
            r->vt = VT_I4;
            r->lVal = static_cast<LONG>(val);
        }
    }
    void drop() {}
};
template <class I>
    requires std::is_base_of_v<IUnknown, I>
struct OutArg<I **> {
    I *val = nullptr;
    I **ptr() { return &val; }
    void store(VARIANT *r)
    {
        if (!r) {
            drop();
            return;
        }
        if constexpr (std::is_base_of_v<IDispatch, I>) {
            r->vt = VT_DISPATCH;
            r->pdispVal = val;
        } else {
            r->vt = VT_UNKNOWN;
            r->punkVal = val;
        }
    }
    void drop()
    {
        if (val)
            val->Release();
    }
};

template <auto Member, class Sig, std::size_t... In>
HRESULT call(IDispatch *self, DISPPARAMS *params, VARIANT *result, std::uint32_t *argErr,
             std::index_sequence<In...>)
{
    using Args = typename Sig::Args;
    (void)argErr;
    std::tuple<InArg<std::remove_cv_t<std::tuple_element_t<In, Args>>>...> in;
    HRESULT hr = S_OK;
    // Arguments arrive last first.
    (void)((SUCCEEDED(hr = std::get<In>(in).load(params->rgvarg[params->cArgs - 1 - In])) ||
            (argErr ? (*argErr = params->cArgs - 1 - In, false) : false)) &&
           ...);
    if (FAILED(hr))
        return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
    auto *obj = static_cast<typename Sig::Iface *>(self);
    if constexpr (sizeof...(In) == Sig::count) {
        (void)result;
        return (obj->*Member)(std::get<In>(in).get()...);
    } else {
        OutArg<std::tuple_element_t<Sig::count - 1, Args>> out;
        hr = (obj->*Member)(std::get<In>(in).get()..., out.ptr());
        if (SUCCEEDED(hr))
            out.store(result);
        else
            out.drop();
        return hr;
    }
}

} // namespace detail

template <auto Member> HRESULT invokeMember(IDispatch *self, DISPPARAMS *params, VARIANT *result, std::uint32_t *argErr)
{
    using Sig = detail::MemberSig<decltype(Member)>;
    return detail::call<Member, Sig>(self, params, result, argErr,
                                     std::make_index_sequence<detail::inCount<Sig>()>{});
}

// One table row: name, dispid, flags and the member it calls.
template <auto Member> constexpr DispMember dispMember(const char16_t *name, DISPID id, std::uint16_t flags)
{
    return {name, id, flags,
            static_cast<std::uint32_t>(detail::inCount<detail::MemberSig<decltype(Member)>>()),
            &invokeMember<Member>};
}

} // namespace com
