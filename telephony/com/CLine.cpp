// Line: open, close, calls and messages through the application's CTI link.
#include "telephony/com/CLine.h"

#include "platform/com/ErrorInfo.h"
#include "telephony/com/CApplication.h"
#include "telephony/com/CCall.h"
#include "telephony/com/CCalls.h"
#include "telephony/com/CLines.h"
#include "telephony/com/CtiLink.h"
#include "telephony/com/ErrorTexts.h"

namespace pylonex {
namespace {

// Every member that needs the application and finds none returns this: the
// line-without-application text against CLSID_Line, with E_CONNECTIONERROR.
HRESULT noApplication() { return com::reportError(CLSID_Line, kLineWithoutApplication, E_CONNECTIONERROR); }

} // namespace

// The Calls collection is made here, so calls_ is non-null from creation until detach. The
// reference that CCalls::create returns is the one that detach drops.
CLine *CLine::create()
{
    auto *line = new CLine;
    line->calls_ = CCalls::create();
    return line;
}

// Null both when app_ is empty and when it holds a null app, so either case answers as a line
// without application.
CApplication *CLine::app() const { return app_ ? app_->app : nullptr; }

// The server close is sent only while the line is open and an application remains, and its result
// is ignored. detach then runs in every case.
void CLine::finalRelease()
{
    if (CApplication *a = app(); a && open_) {
        a->cti().LineClose(id_);
        open_ = false;
    }
    detach();
}

// calls_ is cleared before the Release, so code that runs during that Release finds no collection
// on the line. A second detach does nothing more, because both members are then empty.
void CLine::detach()
{
    if (calls_) {
        CCalls *gone = calls_;
        calls_ = nullptr;
        gone->Release();
    }
    app_.reset();
}

// Runs one CTI request through the lambda. A result of 0 is success. A positive result is success
// unless nonzeroFails is set: Open passes true, so a result of 3 becomes "Unhandled Error 0x3",
// while SwapHold passes false and 3 gives S_OK. Any negative result goes to reportRequestFailure.
template <class Request> HRESULT CLine::request(Request send, bool nonzeroFails)
{
    CApplication *a = app();
    if (!a)
        return noApplication();
    const int result = send(a->cti());
    if (result == 0 || (result > 0 && !nonzeroFails))
        return S_OK;
    return reportRequestFailure(CLSID_Line, result, "Unhandled Error 0x%x");
}

// Opening an open line sends nothing. After a successful LineOpen, LineNewCalls is sent and its
// result ignored; app() is non-null there because request only succeeds with an application.
HRESULT CLine::Open()
{
    if (open_)
        return S_OK;
    const HRESULT hr = request([this](CtiLink &cti) { return cti.LineOpen(id_); }, true);
    if (hr == S_OK) {
        open_ = true;
        app()->cti().LineNewCalls(id_);
    }
    return hr;
}

// open_ stays true when the close request fails, so a later Close sends it again.
HRESULT CLine::Close()
{
    if (!open_)
        return S_OK;
    const HRESULT hr = request([this](CtiLink &cti) { return cti.LineClose(id_); }, true);
    if (hr == S_OK)
        open_ = false;
    return hr;
}

// *call is nulled first, so every failure leaves it null. The open check comes before the
// application check.
HRESULT CLine::MakeCall(BSTR ToNumber, ICall **call)
{
    if (call)
        *call = nullptr;
    if (!open_)
        return com::reportError(CLSID_Line, kLineNotOpen, E_LINENOTOPEN);
    CApplication *a = app();
    if (!a)
        return com::reportError(CLSID_Line, kLineWithoutApplication, E_CONNECTIONERROR);
    const QString number = com::qstringFromBstr(ToNumber);
    if (const QString outside = outsideCodePage(number); !outside.isEmpty())
        return refuseOutsideCodePage(CLSID_Line, "The number " + number, outside);
    const int result = a->cti().LineMakeCall(id_, com::qstringToAnsi(number), 1);
    // -1 means no reply. Any other negative result is the server's code and becomes the HRESULT
    // itself, with the not-created text. Zero or more is the new call's id.
    if (result == -1)
        return com::reportError(CLSID_Line, kConnectionError, E_CONNECTIONERROR);
    const QString notCreated = formatText("Call to %s could not be created.", number.toUtf8().constData());
    if (result < 0)
        return com::reportError(CLSID_Line, notCreated, result);
    // The line's own entry may have been taken over by a line of the same number.
    CCall *made = a->lines() ? a->lines()->getOrCreateCall(result, id_) : nullptr;
    // getOrCreateCall may return a call that already existed; its number and state are overwritten
    // below all the same.
    if (!made)
        return com::reportError(CLSID_Line, notCreated, E_FAIL);
    made->setCurrentNumber(number);
    made->setState(csNull);
    // The caller gets a reference of its own, while the collection keeps the one that add took.
    if (call) {
        made->AddRef();
        *call = made->iface();
    }
    return S_OK;
}

HRESULT CLine::SwapHold()
{
    return request([this](CtiLink &cti) { return cti.LineSwapHold(id_, 0); }, false);
}

HRESULT CLine::MergeCalls()
{
    return request([this](CtiLink &cti) { return cti.LineMergeCalls(id_, 0, 0); }, false);
}

// No open check: the message is sent whether or not the line is open. The 512 cut is made after
// conversion to ANSI, so it counts bytes.
HRESULT CLine::SendMessage(BSTR Message)
{
    const QString message = com::qstringFromBstr(Message);
    if (const QString outside = outsideCodePage(message); !outside.isEmpty())
        return refuseOutsideCodePage(CLSID_Line, QStringLiteral("The message"), outside);
    std::string text = com::qstringToAnsi(message);
    if (text.size() > 512)
        text.resize(512);
    // The record's recipient phone holds 99 characters.
    const std::string phone = com::qstringToAnsi(number_).substr(0, 99);
    // text and phone are captured by reference; they outlive the call to request.
    return request([&](CtiLink &cti) { return cti.SendUserMessage(text, phone); }, false);
}

HRESULT CLine::get_ActiveCall(ICall **call)
{
    if (!call)
        return E_POINTER;
    *call = nullptr;
    CApplication *a = app();
    if (!a)
        return noApplication();
    // The result is the active call's id, or a negative failure. An id that is not in calls_ gives
    // S_OK with a null call.
    const int result = a->cti().LineGetActiveCall(id_);
    if (result < 0)
        return reportRequestFailure(CLSID_Line, result, "Unhandled Error 0x%x");
    if (CCall *found = calls_ ? calls_->find(result) : nullptr) {
        found->AddRef();
        *call = found->iface();
    }
    return S_OK;
}

HRESULT CLine::get_Application(IApplication **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CApplication *a = app();
    if (!a)
        return noApplication();
    a->AddRef();
    *out = a->iface();
    return S_OK;
}

HRESULT CLine::get_Calls(ICalls **calls)
{
    if (!calls)
        return E_POINTER;
    // A detached line has no collection left: it shows an empty one.
    if (!calls_)
        calls_ = CCalls::create();
    calls_->AddRef();
    *calls = calls_->iface();
    return S_OK;
}

// The name is stored on the line, yet it fails without an application. A null name pointer is not
// an error.
HRESULT CLine::get_DisplayName(BSTR *name)
{
    if (!app())
        return noApplication();
    if (name)
        *name = com::bstrFromQString(displayName_);
    return S_OK;
}

HRESULT CLine::get_ID(LONG *id)
{
    if (!id)
        return E_POINTER;
    *id = id_;
    return S_OK;
}

// Name and Number need no application and never fail; a null pointer is ignored.
HRESULT CLine::get_Name(BSTR *name)
{
    if (name)
        *name = com::bstrFromQString(name_);
    return S_OK;
}

HRESULT CLine::get_Number(BSTR *number)
{
    if (number)
        *number = com::bstrFromQString(number_);
    return S_OK;
}

} // namespace pylonex
