// MonitorTelephony: the monitor's Application with its events, the short logon that finds the own line.
#include "companions/monitor/MonitorTelephony.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComLibrary.h"
#include "platform/com/Variant.h"

namespace monitor {

namespace {

// Releases the pointer and sets it to null, so a second call does nothing.
template <class T> void release(T *&p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// Reads one text property of the call through a member pointer, so that infoOf reads LocalNumber
// and CurrentNumber in the same way.
QString text(HRESULT (ICall::*getter)(BSTR *), ICall *call)
{
    com::Bstr value;
    (call->*getter)(value.out());
    return value.text();
}

CallInfo infoOf(ICall *call)
{
    CallInfo info;
    ILine *parent = nullptr;
    // Without a parent line parentLineNumber stays empty, and ApplyCallEvent then matches only a
    // grid position whose number text is also empty.
    if (SUCCEEDED(call->get_ParentLine(&parent)) && parent) {
        com::Bstr number;
        parent->get_Number(number.out());
        info.parentLineNumber = number.text();
        // The reference from get_ParentLine is given back once its number has been copied.
        parent->Release();
    }
    info.localNumber = text(&ICall::get_LocalNumber, call);
    info.currentNumber = text(&ICall::get_CurrentNumber, call);
    LONG outbound = 0;
    call->get_OutBound(&outbound);
    // Any nonzero OutBound later shows as " > " between the numbers, and zero as " < ".
    info.outBound = outbound;
    return info;
}

// A late-bound call of one member; arguments in their natural order.
HRESULT invoke(IDispatch *object, const char16_t *name, std::uint16_t flags, std::vector<VARIANT> args,
               VARIANT *result)
{
    DISPID id = 0;
    com::Bstr member(QString::fromUtf16(name));
    OLECHAR *names[] = {member.get()};
    // The member is looked up by name on every call, so FindLocalLine can drive its second
    // Application through IDispatch alone.
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    // IDispatch::Invoke expects the arguments last to first in rgvarg, so SetServer(host, port) is
    // passed as {port, host}.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    // No named arguments are passed; cArgs is the argument count.
    DISPPARAMS params{reversed.data(), nullptr, std::uint32_t(reversed.size()), 0};
    VARIANT ignored;
    VariantInit(&ignored);
    // Without a result from the caller, the return value lands in a local VARIANT that is cleared
    // afterwards, so a returned string or object is freed.
    VARIANT *out = result ? result : &ignored;
    // The caller's result is initialised here, so the caller may pass a VARIANT that was never
    // initialised.
    VariantInit(out);
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, out, nullptr, nullptr);
    VariantClear(&ignored);
    return hr;
}

// Owns the texts it makes.
struct Args {
    std::vector<VARIANT> values;
    // Frees the BSTRs that text made; clearing a VT_I4 entry changes nothing.
    ~Args()
    {
        for (VARIANT &v : values)
            VariantClear(&v);
    }
    // Returns itself so that calls chain, as in Args().text(user).text(password).
    Args &text(const QString &t)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = com::bstrFromQString(t);
        values.push_back(v);
        return *this;
    }
    Args &number(LONG n)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = n;
        values.push_back(v);
        return *this;
    }
};

} // namespace

HRESULT CreateApplicationByClassId(IApplication **out)
{
    // A factory for MonitorTelephony that makes an in-process Application object.
    return CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IApplication,
                            reinterpret_cast<void **>(out));
}

MonitorTelephony::MonitorTelephony(ApplicationFactory factory) : factory_(std::move(factory)) {}

MonitorTelephony::~MonitorTelephony()
{
    Dispose();
}

void MonitorTelephony::SetHandlers(Handlers handlers)
{
    handlers_ = std::move(handlers);
}

HRESULT MonitorTelephony::Create()
{
    // On failure, or when the factory succeeds without an object, app_ stays null and no sink is
    // made.
    HRESULT hr = factory_(&app_);
    if (FAILED(hr) || !app_) {
        app_ = nullptr;
        return FAILED(hr) ? hr : E_POINTER;
    }
    // The handlers are looked up at each event, so that SetHandlers may come later.
    sink_ = std::make_unique<ApplicationEventSink>(ApplicationEventSink::Handlers{
        [this](DISPID event, ICall *call) {
            // Any dispid other than the first three maps to Destroyed; the sink only passes on its
            // four call dispids.
            const CallEvent kind = event == DISPID_OnCallDialing ? CallEvent::Dialing
                : event == DISPID_OnCallOffering                ? CallEvent::Offering
                : event == DISPID_OnCallConnected               ? CallEvent::Connected
                                                                : CallEvent::Destroyed;
            if (handlers_.onCall)
                handlers_.onCall(kind, infoOf(call));
        },
        [this] {
            if (handlers_.onDisconnect)
                handlers_.onDisconnect();
        },
        [this] {
            if (handlers_.onReconnect)
                handlers_.onReconnect();
        }});
    IConnectionPointContainer *container = nullptr;
    // Without a connection point container or an event point, Create still gives S_OK: the
    // Application works, but no events arrive.
    if (SUCCEEDED(app_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&container)))) {
        // A failed Advise releases and nulls point_, so Dispose never calls Unadvise with a cookie
        // that was never given.
        if (SUCCEEDED(container->FindConnectionPoint(DIID__IApplicationEvents, &point_)) &&
            FAILED(point_->Advise(sink_.get(), &cookie_)))
            release(point_);
        container->Release();
    }
    return S_OK;
}

HRESULT MonitorTelephony::Connect(const QString &host, int port, const QString &user, const QString &password)
{
    com::Bstr server(host), name(user), secret(password);
    // Connect uses app_ without a check, so a successful Create must come first; only the result
    // of Connect is returned.
    app_->SetServer(server.get(), port);
    app_->SetLogin(name.get(), secret.get());
    return app_->Connect();
}

std::optional<QString> MonitorTelephony::FindLocalLine(const QString &host, int port, const QString &user,
                                                       const QString &password) const
{
    // A second Application with its own logon, used only to read the own line's number and then
    // disposed; app_ and its events are left alone.
    IApplication *second = nullptr;
    if (FAILED(factory_(&second)) || !second)
        return std::nullopt;
    IDispatch *object = second;
    // The temporary Args lives to the end of the full expression, so its BSTRs stay valid through
    // the call and are freed right after it.
    invoke(object, u"SetServer", DISPATCH_METHOD, Args().text(host).number(port).values, nullptr);
    invoke(object, u"SetLogin", DISPATCH_METHOD, Args().text(user).text(password).values, nullptr);
    std::optional<QString> number;
    if (SUCCEEDED(invoke(object, u"Connect", DISPATCH_METHOD, {}, nullptr))) {
        VARIANT line;
        // The first line of this logon is taken as the own line; its Number must come back as a
        // string, or the result stays empty.
        if (SUCCEEDED(invoke(object, u"FirstLine", DISPATCH_PROPERTYGET, {}, &line)) && line.vt == VT_DISPATCH &&
            line.pdispVal) {
            VARIANT value;
            if (SUCCEEDED(invoke(line.pdispVal, u"Number", DISPATCH_PROPERTYGET, {}, &value)) &&
                value.vt == VT_BSTR)
                number = com::qstringFromBstr(value.bstrVal);
            VariantClear(&value);
        }
        VariantClear(&line);
    }
    // Dispose and Release run whether or not Connect succeeded.
    invoke(object, u"Dispose", DISPATCH_METHOD, {}, nullptr);
    second->Release();
    return number;
}

std::vector<LineInfo> MonitorTelephony::Lines() const
{
    std::vector<LineInfo> out;
    ILines *lines = nullptr;
    // Without an Application or a Lines collection, the list is empty.
    if (!app_ || FAILED(app_->get_Lines(&lines)) || !lines)
        return out;
    LONG count = 0;
    lines->get_Count(&count);
    // Items are fetched by 1-based position up to Count; an item that cannot be fetched is
    // skipped, so the list may hold fewer entries than Count.
    for (LONG i = 1; i <= count; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        ILine *line = nullptr;
        if (FAILED(lines->get_Item(index, &line)) || !line)
            continue;
        com::Bstr number, name;
        line->get_Number(number.out());
        line->get_DisplayName(name.out());
        out.push_back({number.text(), name.text()});
        line->Release();
    }
    lines->Release();
    return out;
}

HRESULT MonitorTelephony::OpenLine(int position) const
{
    ILines *lines = nullptr;
    if (!app_ || FAILED(app_->get_Lines(&lines)) || !lines)
        return E_FAIL;
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = position;
    ILine *line = nullptr;
    HRESULT hr = lines->get_Item(index, &line);
    lines->Release();
    if (FAILED(hr) || !line)
        return FAILED(hr) ? hr : E_FAIL;
    hr = line->Open();
    line->Release();
    return hr;
}

ILine *MonitorTelephony::lineByNumber(const QString &number) const
{
    ILines *lines = nullptr;
    if (!app_ || FAILED(app_->get_Lines(&lines)) || !lines)
        return nullptr;
    VARIANT index;
    VariantInit(&index);
    // The line is looked up by its number text as a string key, not by position; the caller must
    // Release the line returned.
    index.vt = VT_BSTR;
    index.bstrVal = com::bstrFromQString(number);
    ILine *line = nullptr;
    // On failure the result is null, even if get_Item wrote to the out pointer.
    if (FAILED(lines->get_Item(index, &line)))
        line = nullptr;
    VariantClear(&index);
    lines->Release();
    return line;
}

HRESULT MonitorTelephony::MakeCall(const QString &fromLine, const QString &toNumber) const
{
    ILine *line = lineByNumber(fromLine);
    if (!line)
        return E_FAIL;
    com::Bstr to(toNumber);
    ICall *call = nullptr;
    const HRESULT hr = line->MakeCall(to.get(), &call);
    // The new call object is released at once; only the result code is passed on.
    if (call)
        call->Release();
    line->Release();
    return hr;
}

HRESULT MonitorTelephony::RedirectActiveCall(const QString &lineNumber, const QString &toNumber) const
{
    ILine *line = lineByNumber(lineNumber);
    if (!line)
        return E_FAIL;
    ICall *call = nullptr;
    // The line's active call is the one redirected; a line without one gives E_FAIL.
    HRESULT hr = line->get_ActiveCall(&call);
    line->Release();
    if (FAILED(hr) || !call)
        return FAILED(hr) ? hr : E_FAIL;
    com::Bstr to(toNumber);
    hr = call->RedirectTo(to.get());
    call->Release();
    return hr;
}

void MonitorTelephony::Dispose()
{
    // Does nothing before a successful Create, or after an earlier Dispose, because release leaves
    // app_ null.
    if (!app_)
        return;
    if (point_) {
        // Events are unhooked before the Application is disposed and released.
        point_->Unadvise(cookie_);
        release(point_);
    }
    app_->Dispose();
    release(app_);
}

} // namespace monitor
