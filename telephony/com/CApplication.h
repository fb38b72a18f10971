// Application: the creatable object; logon, lines, user messages and the call events.
#pragma once

#include "platform/com/ConnectionPoint.h"
#include "telephony/com/AppRef.h"
#include "telephony/com/CallEvent.h"
#include "telephony/com/CtiLink.h"
#include "telephony/com/DualObject.h"
#include "telephony/com/PylonexInterfaces.h"

#include <memory>

namespace pylonex {

class CCall;
class CLine;
class CLines;

class CApplication final : public DualObject<IApplication, IID_IApplication>, public IConnectionPointContainer {
public:
    // The CTI link of a new Application; the library's own one unless a test sets another.
    using LinkFactory = std::unique_ptr<CtiLink> (*)(CApplication &app);
    static void setLinkFactory(LinkFactory factory);

    // Constructor and FinalConstruct; the class factory's creation routine.
    static HRESULT create(REFIID iid, void **out);

    // One IUnknown for both bases.
    HRESULT QueryInterface(REFIID iid, void **out) override { return DualObject::QueryInterface(iid, out); }
    ULONG AddRef() override { return DualObject::AddRef(); }
    ULONG Release() override { return DualObject::Release(); }

    HRESULT Connect() override;
    HRESULT Dispose() override;
    HRESULT SetServer(BSTR ServerAddress, LONG ServerPort) override;
    HRESULT SetLogin(BSTR UserName, BSTR UserPasswd) override;
    HRESULT GetNextUserMessage(BSTR *message) override;
    HRESULT get_FirstLine(ILine **line) override;
    HRESULT get_SecondLine(ILine **line) override;
    HRESULT get_Lines(ILines **lines) override;
    HRESULT get_UserMessageCount(LONG *count) override;
    HRESULT get_LastLoginResult(LoginResult *result) override;

    HRESULT EnumConnectionPoints(IEnumConnectionPoints **out) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint **out) override;

    CtiLink &cti() { return *cti_; }
    CLines *lines() const { return lines_; }

    // The event bridge, on the creating thread.
    // One call notification with the state it sets: the call is found or
    // created on its opened line, filled, announced, and removed when destroyed.
    void onCallEvent(Callstate state, const CallEvent &event);
    // The server connection was lost: calls cleared, OnDisconnect fired.
    void notifyDisconnect();
    void fireNewUserMessage();
    void fireReconnect();

protected:
    void finalRelease() override;
    void *otherInterface(REFIID iid) override;

private:
    CApplication();
    ~CApplication() override;
    void buildLines();
    // Lets go of the lines buildLines made; the next Connect builds them anew.
    void forgetLines();
    void releaseFirstAndSecondLine();
    void fireCallEvent(DISPID id, CCall *call);
    HRESULT badLine() const;

    com::ConnectionPoint events_;
    CLines *lines_ = nullptr;
    std::unique_ptr<CtiLink> cti_;
    CLine *firstLine_ = nullptr;
    CLine *secondLine_ = nullptr;
    bool connected_ = false;
    bool linesBuilt_ = false;
    AppRefPtr self_;
    QString loginUser_;
    int loginPasswordLength_ = 0;
    QString loginProblem_; // a SetLogin value that cannot be sent as it is

};

// The library's own CTI link for an Application.
std::unique_ptr<CtiLink> makeCtiLink(CApplication &app);

} // namespace pylonex
