// Application: Connect with its failure texts, the lines, user messages and event firing.
#include "telephony/com/CApplication.h"

#include "platform/com/Enumerator.h"
#include "platform/com/ErrorInfo.h"
#include "telephony/com/CCall.h"
#include "telephony/com/CCalls.h"
#include "telephony/com/CLine.h"
#include "telephony/com/CLines.h"
#include "telephony/com/ErrorTexts.h"
#include "telephony/util/AnsiText.h"

#include <QUrl>
#include <algorithm>

namespace pylonex {
namespace {

// Each new Application gets its CTI link from this factory. A test may replace it through
// setLinkFactory.
CApplication::LinkFactory linkFactory = &makeCtiLink;

// A state that has no event of its own maps to DISPID 0, and fireCallEvent still fires with that
// id.
DISPID eventOf(Callstate state)
{
    switch (state) {
    case csOffering: return DISPID_OnCallOffering;
    case csDialing: return DISPID_OnCallDialing;
    case csRingback: return DISPID_OnCallRingback;
    case csConnected: return DISPID_OnCallConnected;
    case csHold: return DISPID_OnCallHold;
    case csRemotePartyChanged: return DISPID_OnRemotePartyChanged;
    case csBusy: return DISPID_OnCallBusy;
    case csDisconnected: return DISPID_OnCallDisconnected;
    case csDestroyed: return DISPID_OnCallDestroyed;
    case csConferenced: return DISPID_OnCallConferenced;
    default: return 0;
    }
}

// The new line is referenced before the old one is released. If the slot already holds the same
// line, its count never drops to zero in between.
void setLine(CLine *&slot, CLine *line)
{
    line->AddRef();
    if (slot)
        slot->Release();
    slot = line;
}

} // namespace

// Passing a null factory restores the library's own link.
void CApplication::setLinkFactory(LinkFactory factory) { linkFactory = factory ? factory : &makeCtiLink; }

// self_ is shared with every line and call built later. finalRelease empties it, and the
// Application's own lifetime does not depend on it.
CApplication::CApplication() : events_(this, DIID__IApplicationEvents), self_(std::make_shared<AppRef>())
{
    self_->app = this;
    cti_ = linkFactory(*this);
}

// The CTI link is destroyed before the connection point is cleared.
CApplication::~CApplication()
{
    // The CTI link goes first: its timer and window die with it.
    cti_.reset();
    events_.clear();
}

// The reference from construction is dropped after QueryInterface. If StartError is not empty, the
// Release that refuses the object is also the one that destroys it.
HRESULT CApplication::create(REFIID iid, void **out)
{
    auto *app = new CApplication;
    // An Application that could never hear from its server is refused at once.
    if (const std::string why = app->cti_->StartError(); !why.empty()) {
        app->Release();
        return com::reportError(CLSID_Application, QString::fromStdString(why), E_FAIL);
    }
    app->lines_ = CLines::create();
    app->lines_->setApplication(app->self_);
    const HRESULT hr = app->QueryInterface(iid, out);
    app->Release();
    return hr;
}

// QueryInterface reaches this for interfaces DualObject does not answer itself. Only the
// connection point container is added here.
void *CApplication::otherInterface(REFIID iid)
{
    if (iid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer *>(this);
    return nullptr;
}

// The link is stopped before anything else goes. From the point self_ is emptied, Lines and Calls
// that clients still hold get kCallWithoutApplication instead of a dangling pointer.
void CApplication::finalRelease()
{
    cti_->Stop();
    if (connected_)
        cti_->DisconnectAll();
    // Objects that clients keep find their Application gone from here on.
    self_->app = nullptr;
    releaseFirstAndSecondLine();
    if (lines_)
        lines_->Release();
    lines_ = nullptr;
    connected_ = false;
}

// A second Connect while connected is refused with E_FAIL and no text. Link results are mapped as
// 0 to success, -1 to E_CONNECTFAILED, -2 to E_LOGINFAILED and any other value to E_FAIL.
HRESULT CApplication::Connect()
{
    if (connected_)
        return com::reportErrorWithoutText(E_FAIL);
    connected_ = false;
    // A logon value that would reach the server altered is never sent.
    if (!loginProblem_.isEmpty())
        return com::reportError(CLSID_Application, loginProblem_, E_LOGINFAILED);
    // Lines are built only after a zero result. If EndConnect then reports true, the lines go
    // again and the result is treated like -1.
    int result = cti_->Connect(3);
    if (result == 0) {
        connected_ = true;
        buildLines();
        // Out of time while the lines were asked for: no connection after all.
        if (cti_->EndConnect()) {
            connected_ = false;
            forgetLines();
            result = -1;
        }
    }
    switch (result) {
    case 0:
        return S_OK;
    case -1:
        // With server "pbx" and port 7202 this reads "Connection to pbx on port 7202 failed."
        // followed by the notice line.
        return com::reportError(
            CLSID_Application,
            formatText("Connection to %s on port %d failed.\nNotice: Standard port is 7202.",
                       com::qstringFromAnsi(cti_->Server()).toUtf8().constData(), cti_->Port()),
            E_CONNECTFAILED);
    case -2:
        // The link's own logon text takes precedence. Otherwise the message shows the user and the
        // password length recorded by SetLogin, never the password itself.
        if (const std::string problem = cti_->LogonProblem(); !problem.empty())
            return com::reportError(CLSID_Application, QString::fromStdString(problem), E_LOGINFAILED);
        return com::reportError(CLSID_Application,
                                formatText("Login for User %s (Used PW-Length: %d) failed.",
                                           loginUser_.toUtf8().constData(), loginPasswordLength_),
                                E_LOGINFAILED);
    default:
        connected_ = false;
        return com::reportErrorWithoutText(E_FAIL);
    }
}

// This runs at most once per connection. forgetLines clears linesBuilt_, so the next Connect
// builds the lines again.
void CApplication::buildLines()
{
    if (!connected_ || linesBuilt_ || !lines_)
        return;
    linesBuilt_ = true;
    // All ids are collected from the FirstLineId/NextLineId walk before details are asked for any
    // of them. The walk ends at -1.
    std::vector<int> ids;
    for (int id = cti_->FirstLineId(); id != -1; id = cti_->NextLineId())
        ids.push_back(id);
    for (int id : ids) {
        std::string name, display, pickup;
        std::uint32_t access = 0;
        // A line whose details call returns non-zero is skipped entirely and never appears in
        // Lines.
        if (cti_->LineDetails2(id, name, display, pickup, access) != 0)
            continue;
        CLine *line = CLine::create();
        line->setApplication(self_);
        line->setId(id);
        // Each text is cut to its first 199 bytes in the code page before conversion. The
        // collection keys the line by its pickup number.
        line->setNumber(com::qstringFromAnsi(pickup.substr(0, 199)));
        line->setName(com::qstringFromAnsi(name.substr(0, 199)));
        line->setDisplayName(com::qstringFromAnsi(display.substr(0, 199)));
        lines_->addLine(line->number(), line);
        // Access bit 0x8 selects the first line and bit 0x40 the second. A later line carrying a
        // bit replaces an earlier one, and one line can fill both slots.
        if (access & 0x8)
            setLine(firstLine_, line);
        if (access & 0x40)
            setLine(secondLine_, line);
        // The collection and the slots hold their own references, so the creation reference is
        // dropped here.
        line->Release();
    }
}

void CApplication::forgetLines()
{
    releaseFirstAndSecondLine();
    if (lines_)
        lines_->clear();
    linesBuilt_ = false;
}

// The slots are nulled as well, so a second call releases nothing twice.
void CApplication::releaseFirstAndSecondLine()
{
    if (firstLine_)
        firstLine_->Release();
    if (secondLine_)
        secondLine_->Release();
    firstLine_ = secondLine_ = nullptr;
}

HRESULT CApplication::Dispose() { return S_OK; }

HRESULT CApplication::SetServer(BSTR ServerAddress, LONG ServerPort)
{
    // A host name in international form is looked up in its ASCII form: the
    // code page would put "?" in place of most of its characters.
    QString host = com::qstringFromBstr(ServerAddress);
    // The lookup works like this: an ASCII host is passed through unchanged. "bücher.example"
    // becomes "xn--bcher-kva.example". If toAce returns nothing, the host is kept as given.
    const bool ascii = std::all_of(host.begin(), host.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (const QByteArray ace = ascii ? QByteArray() : QUrl::toAce(host); !ace.isEmpty())
        host = QString::fromLatin1(ace);
    cti_->SetServer(com::qstringToAnsi(host), ServerPort);
    return S_OK;
}

HRESULT CApplication::SetLogin(BSTR UserName, BSTR UserPasswd)
{
    loginUser_ = com::qstringFromBstr(UserName);
    // SysStringLen counts UTF-16 units. That count is only used in the logon failure message.
    loginPasswordLength_ = int(SysStringLen(UserPasswd));
    // Each call resets the stored problem. The values still go to the link, but Connect refuses
    // before connecting while a problem is recorded.
    loginProblem_.clear();
    // An empty user leaves the logon to the settings, password included.
    if (!AnsiText::FromQStringExact(loginUser_))
        loginProblem_ = "The user name given to SetLogin holds characters that the code page cannot carry.";
    else if (!loginUser_.isEmpty() && !AnsiText::FromQStringExact(com::qstringFromBstr(UserPasswd)))
        loginProblem_ = "The password given to SetLogin holds characters that the code page cannot carry.";
    cti_->SetLogin(com::bstrToAnsi(UserName), com::bstrToAnsi(UserPasswd));
    return S_OK;
}

HRESULT CApplication::GetNextUserMessage(BSTR *message)
{
    int id = 0;
    std::string text;
    // A negative link result becomes E_FAIL. Otherwise the message is deleted on the link after it
    // is read, so each message is returned once. The non-negative result is passed back as the
    // HRESULT unchanged.
    const int result = cti_->GetNextUserMessage(id, text);
    if (result < 0)
        return com::reportErrorWithoutText(E_FAIL);
    if (message)
        *message = com::bstrFromAnsi(text);
    cti_->DeleteUserMessage(id);
    return result;
}

HRESULT CApplication::badLine() const
{
    return com::reportError(CLSID_Application, kLineNotValid, E_INVALIDLINE);
}

HRESULT CApplication::get_FirstLine(ILine **line)
{
    if (!line)
        return E_POINTER;
    *line = nullptr;
    // Before Connect has built the lines, or when no line carries the access bit, the getter
    // reports E_INVALIDLINE.
    if (!firstLine_)
        return badLine();
    return firstLine_->QueryInterface(IID_ILine, reinterpret_cast<void **>(line));
}

HRESULT CApplication::get_SecondLine(ILine **line)
{
    if (!line)
        return E_POINTER;
    *line = nullptr;
    if (!secondLine_)
        return badLine();
    return secondLine_->QueryInterface(IID_ILine, reinterpret_cast<void **>(line));
}

HRESULT CApplication::get_Lines(ILines **lines)
{
    if (!lines)
        return E_POINTER;
    *lines = nullptr;
    if (!lines_)
        return com::reportErrorWithoutText(E_FAIL);
    return lines_->QueryInterface(IID_ILines, reinterpret_cast<void **>(lines));
}

HRESULT CApplication::get_UserMessageCount(LONG *count)
{
    if (!count)
        return E_POINTER;
    int n = 0;
    // A -1 from the link reads as zero messages, so this getter always succeeds once given a
    // pointer.
    if (cti_->GetNumUserMessages(n) == -1)
        n = 0;
    *count = n;
    return S_OK;
}

HRESULT CApplication::get_LastLoginResult(LoginResult *result)
{
    if (!result)
        return E_POINTER;
    *result = LoginResult(cti_->LastLoginResult());
    return S_OK;
}

HRESULT CApplication::EnumConnectionPoints(IEnumConnectionPoints **out)
{
    if (!out)
        return E_POINTER;
    // One reference on the member connection point goes with the new enumerator.
    events_.AddRef();
    *out = new com::EnumConnectionPoints({&events_}, iface());
    return S_OK;
}

HRESULT CApplication::FindConnectionPoint(REFIID iid, IConnectionPoint **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!(iid == DIID__IApplicationEvents))
        return CONNECT_E_NOCONNECTION;
    events_.AddRef();
    *out = &events_;
    return S_OK;
}

// The first reference keeps the call alive through the handlers. The second one belongs to the
// VARIANT, and VariantClear releases it.
void CApplication::fireCallEvent(DISPID id, CCall *call)
{
    call->AddRef(); // the handlers may let go of everything else
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_DISPATCH;
    call->AddRef();
    arg.pdispVal = call->iface();
    DISPPARAMS params{&arg, nullptr, 1, 0};
    events_.fire(id, &params);
    VariantClear(&arg);
    call->Release();
}

// Events for lines that are unknown or not open are dropped before any call object is created.
void CApplication::onCallEvent(Callstate state, const CallEvent &event)
{
    if (!lines_)
        return;
    CLine *line = lines_->findLine(event.lineId);
    if (!line || !line->isOpen())
        return;
    CCall *call = lines_->getOrCreateCall(event.callId, event.lineId);
    if (!call)
        return;
    // Both references outlive the handlers. They also keep the call alive while removeFromLine
    // drops the collection's reference for csDestroyed, which happens after the event so handlers
    // still see the call in its line.
    AddRef(); // a handler may release the Application itself
    call->AddRef();
    call->copyCallInfo(state, event);
    fireCallEvent(eventOf(state), call);
    if (state == csDestroyed)
        call->removeFromLine();
    call->Release();
    Release();
}

void CApplication::notifyDisconnect()
{
    AddRef(); // a handler may release the Application itself
    // Calls are cleared before OnDisconnect fires, so handlers already find the lines empty.
    if (lines_)
        lines_->clearAllCalls();
    events_.fire(DISPID_OnDisconnect, nullptr);
    Release();
}

void CApplication::fireNewUserMessage()
{
    AddRef();
    events_.fire(DISPID_OnNewUserMessage, nullptr);
    Release();
}

void CApplication::fireReconnect()
{
    AddRef();
    events_.fire(DISPID_OnReconnect, nullptr);
    Release();
}

} // namespace pylonex
