// Call: one telephone call on a line, its operations and properties.
#pragma once

#include "telephony/com/AppRef.h"
#include "telephony/com/CallEvent.h"
#include "telephony/com/DualObject.h"
#include "telephony/com/PylonexInterfaces.h"

namespace pylonex {

class CLine;
class CRemoteContact;

class CCall final : public DualObject<ICall, IID_ICall> {
public:
    // A new call with state 0, empty texts and a new, empty RemoteContact.
    static CCall *create(AppRefPtr app, CLine *line, LONG callId);

    HRESULT Answer() override;
    HRESULT Hangup() override;
    HRESULT MergeCall() override;
    HRESULT RedirectTo(BSTR ToNumber) override;
    HRESULT Unhold() override;
    HRESULT get_CurrentNumber(BSTR *number) override;
    HRESULT get_DisplayName(BSTR *name) override;
    HRESULT get_ID(LONG *id) override;
    HRESULT get_ParentLine(ILine **line) override;
    HRESULT get_RemoteContact(IRemoteContact **contact) override;
    HRESULT get_State(Callstate *state) override;
    HRESULT get_LocalNumber(BSTR *number) override;
    HRESULT get_OutBound(LONG *outbound) override;
    HRESULT StartCallRecording() override;
    HRESULT get_RedirectingNumber(BSTR *number) override;

    LONG id() const { return callId_; }
    CLine *line() const { return line_; }
    void setState(Callstate state) { state_ = state; }
    void setCurrentNumber(const QString &number) { currentNumber_ = number; }
    // Copies one call notification: state, texts, outbound, features, contact.
    void copyCallInfo(Callstate state, const CallEvent &event);
    // Leaves its line's Calls (the collection's reference goes).
    void removeFromLine();

protected:
    void finalRelease() override;

private:
    CCall() = default;
    HRESULT text(const QString &value, BSTR *out);
    // Sends one request through the application; maps a negative result.
    template <class Request> HRESULT request(Request send, const char *otherText, const char *wrongStateText);

    AppRefPtr app_;
    CLine *line_ = nullptr;
    CRemoteContact *contact_ = nullptr;
    Callstate state_ = csNull;
    LONG callId_ = -1;
    QString currentNumber_;
    QString displayName_;
    QString localNumber_;
    QString redirectingNumber_;
    LONG outbound_ = 0;
    LONG features_ = 0;
};

} // namespace pylonex
