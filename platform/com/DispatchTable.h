// Late binding driven by one table per interface: GetIDsOfNames and Invoke.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComInterfaces.h"

#include <QStringList>
#include <tuple>
#include <type_traits>
#include <utility>

namespace com {

// Calls one member on the interface pointer 'self' with the arguments of 'params'.
using DispInvoker = HRESULT (*)(IDispatch *self, DISPPARAMS *params, VARIANT *result, std::uint32_t *argErr);

// A parameter's or result's type as type information tells it: a base type
// (VT_I4, VT_BSTR, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH or VT_USERDEFINED with
// the type's name) inside 'pointers' levels of VT_PTR.
struct ElemType {
    VARTYPE vt;
    std::uint8_t pointers;
    const char16_t *userType;
};

// The name of an interface or enumeration of a type library, for its members'
// parameter types; specialised beside the type: static constexpr const char16_t *value.
template <class T> struct TypeName;

struct DispMember {
    const char16_t *name;
    DISPID id;
    std::uint16_t flags; // DISPATCH_METHOD or DISPATCH_PROPERTYGET
    std::uint32_t inArgs;
    DispInvoker invoke;      // null for an event, which the object's sinks implement
    const char16_t *help;
    const char16_t *params;  // the in-parameters' names, separated by single blanks
    const ElemType *types;   // the in-parameters' types, then the result's (when hasResult)
    bool hasResult;          // the last parameter is the [out, retval] one
};

struct DispTable {
    const IID *iid;
    const DispMember *members;
    std::size_t count;
};

// Names compare without regard to case; further names are the member's
// parameters, answered with their positions from 0.
HRESULT dispGetIDsOfNames(const DispTable &table, OLECHAR **names, std::uint32_t count, DISPID *ids);
// Arguments may be named by those positions. A failing member fills 'excep'
// from the thread's error object (when the object supports error info for the
// interface) and answers DISP_E_EXCEPTION; without 'excep' its own HRESULT is returned.
HRESULT dispInvoke(const DispTable &table, IDispatch *self, DISPID id, REFIID iid, std::uint16_t flags,
                   DISPPARAMS *params, VARIANT *result, EXCEPINFO *excep, std::uint32_t *argErr);
// Fills an EXCEPINFO from the thread's error object (if any) for a failed call.
void fillExcepInfo(EXCEPINFO *excep, HRESULT hr);
const DispMember *findMember(const DispTable &table, DISPID id);
QStringList paramNames(const DispMember &member);

namespace detail {

template <class T> struct MemberSig;
template <class I, class... A> struct MemberSig<HRESULT (I::*)(A...)> {
    using Iface = I;
    using Args = std::tuple<A...>;
    static constexpr std::size_t count = sizeof...(A);
};

template <class T> constexpr bool isOut = std::is_pointer_v<T> && !std::is_same_v<T, BSTR>;

template <class T> constexpr ElemType elemType()
{
    if constexpr (std::is_same_v<T, LONG>)
        return {VT_I4, 0, nullptr};
    else if constexpr (std::is_same_v<T, BSTR>)
        return {VT_BSTR, 0, nullptr};
    else if constexpr (std::is_same_v<T, VARIANT>)
        return {VT_VARIANT, 0, nullptr};
    else if constexpr (std::is_same_v<T, IUnknown *>)
        return {VT_UNKNOWN, 0, nullptr};
    else if constexpr (std::is_same_v<T, IDispatch *>)
        return {VT_DISPATCH, 0, nullptr};
    else if constexpr (std::is_enum_v<T>)
        return {VT_USERDEFINED, 0, TypeName<T>::value};
    else if constexpr (std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>)
        return {VT_USERDEFINED, 1, TypeName<std::remove_pointer_t<T>>::value};
    else {
        static_assert(std::is_pointer_v<T>, "a parameter type that type information cannot tell");
        ElemType inner = elemType<std::remove_pointer_t<T>>();
        ++inner.pointers;
        return inner;
    }
}

template <class... A> inline constexpr ElemType kElemTypes[sizeof...(A) + 1] = {elemType<A>()..., {VT_EMPTY, 0, nullptr}};

template <class Args> struct ElemTypesOf;
template <class... A> struct ElemTypesOf<std::tuple<A...>> {
    static constexpr const ElemType *value = kElemTypes<A...>;
};

consteval std::uint32_t countNames(const char16_t *names)
{
    std::uint32_t n = 0;
    bool inName = false;
    for (; *names; ++names) {
        if (*names == u' ')
            inName = false;
        else if (!inName) {
            inName = true;
            ++n;
        }
    }
    return n;
}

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
// Handed on as it came, references included, so that the member answers
// through Invoke as it does when called through its slot.
template <> struct InArg<VARIANT> {
    VARIANT v{};
    HRESULT load(const VARIANT &src)
    {
        v = src;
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

// One table row: name, dispid, flags, the member it calls, its help string and
// the names of its in-parameters (a count that differs from the member's does
// not compile). Types come from the member's signature.
template <auto Member>
consteval DispMember dispMember(const char16_t *name, DISPID id, std::uint16_t flags, const char16_t *help = u"",
                                const char16_t *params = u"")
{
    using Sig = detail::MemberSig<decltype(Member)>;
    constexpr auto in = static_cast<std::uint32_t>(detail::inCount<Sig>());
    if (detail::countNames(params) != in)
        throw "the parameter names do not match the member's in-parameters";
    return {name, id, flags, in, &invokeMember<Member>, help, params, detail::ElemTypesOf<typename Sig::Args>::value,
            in != Sig::count};
}

// A row of an outgoing (event) interface: the sinks implement it, so it calls nothing.
template <class... Args>
consteval DispMember eventMember(const char16_t *name, DISPID id, const char16_t *help, const char16_t *params = u"")
{
    if (detail::countNames(params) != sizeof...(Args))
        throw "the parameter names do not match the event's arguments";
    return {name, id, DISPATCH_METHOD, sizeof...(Args), nullptr, help, params, detail::kElemTypes<Args...>, false};
}

} // namespace com
