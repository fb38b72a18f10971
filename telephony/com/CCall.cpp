// Call: requests on the call and its properties.
#include "telephony/com/CCall.h"

#include "platform/com/ErrorInfo.h"
#include "telephony/com/CApplication.h"
#include "telephony/com/CCalls.h"
#include "telephony/com/CLine.h"
#include "telephony/com/CRemoteContact.h"
#include "telephony/com/CtiLink.h"
#include "telephony/com/ErrorTexts.h"

namespace pylonex {
// The call takes its own reference on the line, and finalRelease returns it. The RemoteContact is
// created empty here and filled by copyCallInfo.
CCall *CCall::create(AppRefPtr app, CLine *line, LONG callId)
{
    auto *call = new CCall;
    call->app_ = std::move(app);
    call->line_ = line;
    line->AddRef();
    call->contact_ = CRemoteContact::create();
    call->callId_ = callId;
    return call;
}

// The pointers are nulled so that later getters return empty results instead of released objects.
void CCall::finalRelease()
{
    if (line_)
        line_->Release();
    if (contact_)
        contact_->Release();
    line_ = nullptr;
    contact_ = nullptr;
    app_.reset();
}

// Once the Application has gone, every request fails with E_CONNECTIONERROR before reaching the
// link. A call with no line sends line id 0.
template <class Request> HRESULT CCall::request(Request send, const char *otherText, const char *wrongStateText)
{
    CApplication *app = app_ ? app_->app : nullptr;
    if (!app)
        return com::reportError(CLSID_Call, kCallWithoutApplication, E_CONNECTIONERROR);
    // Any non-negative link result is success.
    const int result = send(app->cti(), line_ ? line_->id() : 0);
    if (result >= 0)
        return S_OK;
    // LINEERR_INVALCALLSTATE gets its own text only where the caller supplies one. Otherwise it is
    // reported like any other failure through otherText's format.
    if (result == LINEERR_INVALCALLSTATE && wrongStateText)
        return com::reportError(CLSID_Call, wrongStateText, E_INVALIDCALLSTATE);
    return reportRequestFailure(CLSID_Call, result, otherText);
}

HRESULT CCall::Answer()
{
    return request([this](CtiLink &cti, int line) { return cti.LineAnswerCall(line, callId_); },
                   "Answer Error 0x%x", nullptr);
}

HRESULT CCall::Hangup()
{
    return request([this](CtiLink &cti, int line) { return cti.LineDropCall(line, callId_); },
                   "Hangup Error 0x%x", nullptr);
}

HRESULT CCall::MergeCall()
{
    return request([this](CtiLink &cti, int line) { return cti.LineMergeCalls(line, callId_, 0); },
                   "MergeCall Error 0x%x", nullptr);
}

HRESULT CCall::RedirectTo(BSTR ToNumber)
{
    const QString text = com::qstringFromBstr(ToNumber);
    // Characters the code page cannot carry are refused before conversion, so the number never
    // reaches the server with substitutions.
    if (const QString outside = outsideCodePage(text); !outside.isEmpty())
        return refuseOutsideCodePage(CLSID_Call, "The number " + text, outside);
    const std::string number = com::qstringToAnsi(text);
    // The lambda captures number by reference. This is valid because request calls it before
    // returning.
    return request([&](CtiLink &cti, int line) { return cti.LineRedirectCall(line, callId_, number, 1); },
                   "RedirectTo Error 0x%x", "Call has wrong state for RedirecTo().");
}

HRESULT CCall::Unhold()
{
    return request([this](CtiLink &cti, int line) { return cti.LineSwapHold(line, callId_); }, "Unhold Error 0x%x",
                   "Call has wrong state for Unhold().");
}

HRESULT CCall::StartCallRecording()
{
    return request([](CtiLink &cti, int line) { return cti.LineConference(line, std::string(), 0); },
                   "StartCallRecording Error 0x%x", nullptr);
}

// A null out pointer is ignored and still returns S_OK. get_OutBound does the same.
HRESULT CCall::text(const QString &value, BSTR *out)
{
    if (out)
        *out = com::bstrFromQString(value);
    return S_OK;
}

HRESULT CCall::get_CurrentNumber(BSTR *number) { return text(currentNumber_, number); }
HRESULT CCall::get_DisplayName(BSTR *name) { return text(displayName_, name); }
HRESULT CCall::get_LocalNumber(BSTR *number) { return text(localNumber_, number); }
HRESULT CCall::get_RedirectingNumber(BSTR *number) { return text(redirectingNumber_, number); }

HRESULT CCall::get_ID(LONG *id)
{
    if (!id)
        return E_POINTER;
    *id = callId_;
    return S_OK;
}

HRESULT CCall::get_State(Callstate *state)
{
    if (!state)
        return E_POINTER;
    *state = state_;
    return S_OK;
}

HRESULT CCall::get_OutBound(LONG *outbound)
{
    if (outbound)
        *outbound = outbound_;
    return S_OK;
}

HRESULT CCall::get_ParentLine(ILine **line)
{
    if (!line)
        return E_POINTER;
    *line = nullptr;
    // After finalRelease this returns S_OK with a null line.
    if (line_) {
        line_->AddRef();
        *line = line_->iface();
    }
    return S_OK;
}

HRESULT CCall::get_RemoteContact(IRemoteContact **contact)
{
    if (!contact)
        return E_POINTER;
    *contact = nullptr;
    if (contact_) {
        contact_->AddRef();
        *contact = contact_->iface();
    }
    return S_OK;
}

// Every field is overwritten from the notification, so values from an earlier state do not
// survive. The two names come from the event's contact array by position.
void CCall::copyCallInfo(Callstate state, const CallEvent &event)
{
    state_ = state;
    currentNumber_ = event.contact[0];
    displayName_ = event.contact[6];
    localNumber_ = event.localNumber;
    redirectingNumber_ = event.redirectingNumber;
    outbound_ = event.outbound ? 1 : 0;
    features_ = event.features;
    if (contact_)
        contact_->fill(event);
}

// If the collection held the last reference, the call is destroyed here. onCallEvent holds its own
// reference around this call for that reason.
void CCall::removeFromLine()
{
    if (line_ && line_->calls())
        line_->calls()->remove(callId_);
}

} // namespace pylonex
