// Line: one telephone line of the logon, with its calls.
#pragma once

#include "telephony/com/AppRef.h"
#include "telephony/com/DualObject.h"
#include "telephony/com/PylonexInterfaces.h"

#include <QString>

namespace pylonex {

class CApplication;
class CCalls;

class CLine final : public DualObject<ILine, IID_ILine> {
public:
    // A new line with its own, empty Calls; E_FAIL style null when that fails.
    static CLine *create();

    HRESULT Open() override;
    HRESULT Close() override;
    HRESULT MakeCall(BSTR ToNumber, ICall **call) override;
    HRESULT SwapHold() override;
    HRESULT MergeCalls() override;
    HRESULT SendMessage(BSTR Message) override;
    HRESULT get_ActiveCall(ICall **call) override;
    HRESULT get_Application(IApplication **app) override;
    HRESULT get_Calls(ICalls **calls) override;
    HRESULT get_DisplayName(BSTR *name) override;
    HRESULT get_ID(LONG *id) override;
    HRESULT get_Name(BSTR *name) override;
    HRESULT get_Number(BSTR *number) override;

    void setApplication(AppRefPtr app) { app_ = std::move(app); }
    void setId(LONG id) { id_ = id; }
    void setNumber(const QString &v) { number_ = v; }
    void setName(const QString &v) { name_ = v; }
    void setDisplayName(const QString &v) { displayName_ = v; }
    LONG id() const { return id_; }
    const QString &number() const { return number_; }
    bool isOpen() const { return open_; }
    CCalls *calls() const { return calls_; }
    // Leaves the application: its calls go and it answers as a line without one.
    void detach();

protected:
    void finalRelease() override;

private:
    CLine() = default;
    CApplication *app() const;
    template <class Request> HRESULT request(Request send, bool nonzeroFails);

    bool open_ = false;
    AppRefPtr app_;
    CCalls *calls_ = nullptr;
    LONG id_ = 0;
    QString number_;
    QString name_;
    QString displayName_;
};

} // namespace pylonex
