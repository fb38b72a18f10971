// VaneCTIApp3: the CTI application inside Application: event bridge and 5-second reconnect.
#pragma once

#include "telephony/cti/VaneCTIApp.h"

#include <QObject>
#include <memory>

namespace pylonex {
class CApplication;
}
class VaneCTIApp3;

// The hidden timer window: a QObject on the creating thread whose timer ticks the reconnect.
class CHiddenTimerWnd : public QObject {
public:
    explicit CHiddenTimerWnd(VaneCTIApp3 *app) : m_pApp(app) {}
    // Starts the timer; false when it cannot run (then there is no reconnect).
    bool Create(int periodMs);
    void Destroy();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    VaneCTIApp3 *m_pApp;
    int m_nTimerId = 0;
};

// Reference counted like every notify object; the owner releases it.
class VaneCTIApp3 : public VaneCTIApp {
public:
    // Tests shorten the reconnect period; 5000 ms otherwise.
    static void SetReconnectPeriod(int ms);

    explicit VaneCTIApp3(pylonex::CApplication *app);
    ~VaneCTIApp3() override;

    // No further events or reconnects: the Application is going.
    void Stop();
    // One reconnect step; 0 when the timer is to end.
    int OnTimerTick();
    // While a handler of this object runs, releasing it must wait.
    bool InHandler() const { return m_nHandlerDepth > 0; }
    // Why events or reconnects could never happen here; empty when they can.
    std::string StartError() const;

    // Window thread handlers.
    void OnWindowDisconnected(std::uint64_t connection) override;
    void OnCallConferenced(const ECtiCallInfo &info) override;
    void OnNewUserMessageEvent() override;
    void CallOffering(const ECtiCallInfo &info) override;
    void CallDialing(const ECtiCallInfo &info) override;
    void CallRingback(const ECtiCallInfo &info) override;
    void CallConnected(const ECtiCallInfo &info) override;
    void CallHold(const ECtiCallInfo &info) override;
    void RemotePartyChanged(const ECtiCallInfo &info) override;
    void CallBusy(const ECtiCallInfo &info) override;
    void CallDisconnect(const ECtiCallInfo &info) override;
    void CallDestroyed(const ECtiCallInfo &info) override;

private:
    void OnCall(int state, const ECtiCallInfo &info);

    pylonex::CApplication *m_pApplication;
    bool m_bDisposing = false;
    bool m_bReconnectPending = false;
    bool m_bStopped = false; // the stop event
    int m_nHandlerDepth = 0;
    bool m_bTimerRunning = false;
    std::unique_ptr<CHiddenTimerWnd> m_timerWnd;
};
