// Helpers of the library tests: late-bound calls, the thread's error text, an event sink.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "telephony/com/PylonexInterfaces.h"

#include <QStringList>
#include <functional>
#include <thread>
#include <vector>

// The description of the thread's error object ("" when none); the object is taken.
inline QString takeErrorText()
{
    IErrorInfo *info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return QString();
    com::Bstr text;
    info->GetDescription(text.out());
    info->Release();
    return text.text();
}

inline VARIANT variantOf(LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

// Owns its BSTR: clear it after use.
inline VARIANT variantOf(const QString &text)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = com::bstrFromQString(text);
    return x;
}

// Calls a member by name with the arguments in their natural order.
inline HRESULT invokeByName(IDispatch *obj, const QString &name, std::vector<VARIANT> args, VARIANT *result,
                            EXCEPINFO *excep = nullptr)
{
    DISPID id = 0;
    com::Bstr n(name);
    OLECHAR *names[] = {n.get()};
    HRESULT hr = obj->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, std::uint32_t(reversed.size()), 0};
    VariantInit(result);
    return obj->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, result,
                       excep, nullptr);
}

inline QString bstrText(BSTR b)
{
    const QString t = com::qstringFromBstr(b);
    SysFreeString(b);
    return t;
}

// The IDispatch plumbing of an event sink that the test keeps on its stack:
// its counts are fixed, and only Invoke is left to write.
class StackSink : public IDispatch {
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        *out = iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__IApplicationEvents ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(std::uint32_t *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, std::uint32_t, LCID, DISPID *) override { return E_NOTIMPL; }
};

// Records every event as "<dispid>" or "<dispid> <call id> <state> <local> <current>".
class EventSink final : public IDispatch {
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__IApplicationEvents) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(std::uint32_t *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, std::uint32_t, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, std::uint16_t, DISPPARAMS *p, VARIANT *, EXCEPINFO *,
                   std::uint32_t *) override
    {
        QString line = QString::number(id);
        if (p && p->cArgs == 1 && p->rgvarg[0].vt == VT_DISPATCH) {
            ICall *call = nullptr;
            p->rgvarg[0].pdispVal->QueryInterface(IID_ICall, reinterpret_cast<void **>(&call));
            LONG callId = 0;
            Callstate state = csNull;
            BSTR local = nullptr, current = nullptr;
            call->get_ID(&callId);
            call->get_State(&state);
            call->get_LocalNumber(&local);
            call->get_CurrentNumber(&current);
            line += QString(" %1 %2 %3 %4").arg(callId).arg(int(state)).arg(bstrText(local), bstrText(current));
            if (onCall)
                onCall(call);
            call->Release();
        }
        seen << line;
        thread = std::this_thread::get_id();
        if (onEvent)
            onEvent();
        return S_OK;
    }

    ULONG refs = 1;
    QStringList seen;
    std::thread::id thread;
    void (*onCall)(ICall *) = nullptr;
    // Runs after each event has been recorded.
    std::function<void()> onEvent;
};

// Advises the sink on the Application's connection point; the cookie.
inline std::uint32_t advise(IUnknown *app, IUnknown *sink)
{
    IConnectionPointContainer *cpc = nullptr;
    app->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&cpc));
    IConnectionPoint *cp = nullptr;
    cpc->FindConnectionPoint(DIID__IApplicationEvents, &cp);
    std::uint32_t cookie = 0;
    cp->Advise(sink, &cookie);
    cp->Release();
    cpc->Release();
    return cookie;
}

// The line of the Application's Lines whose number is 'number' (a new reference), or null.
inline ILine *lineByNumber(IApplication *app, const QString &number)
{
    ILines *lines = nullptr;
    if (FAILED(app->get_Lines(&lines)))
        return nullptr;
    VARIANT key = variantOf(number);
    ILine *l = nullptr;
    lines->get_Item(key, &l);
    VariantClear(&key);
    lines->Release();
    return l;
}
