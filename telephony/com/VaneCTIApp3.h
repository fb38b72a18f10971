// VaneCTIApp3: the CTI application inside Application: event bridge and 5-second reconnect.
#pragma once

#include "telephony/cti/VaneCTIApp.h"

#include <QObject>
#include <atomic>
#include <mutex>

namespace pylonex {
class CApplication;
}
class VaneCTIApp3;

// The hidden timer window: a QObject on the creating thread whose timer ticks
// the reconnect. Each tick holds a reference to its VaneCTIApp3, so the
// application is never freed under a tick; the application lets go of the
// window with Dispose from whatever thread releases it last.
class CHiddenTimerWnd : public QObject {
public:
    explicit CHiddenTimerWnd(VaneCTIApp3 *app) : m_pApp(app) {}
    // Starts the timer; false when it cannot run (then there is no reconnect).
    bool Create(int periodMs);
    // The application is going: no tick reaches it any more, and the window
    // with its timer is stopped and deleted on its own thread - at once when
    // that is this thread, once its thread handles events again otherwise,
    // and here when its thread has ended. The pointer is not used afterwards.
    void Dispose();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void StopTimer();

    std::mutex m_lock; // m_pApp, read by the ticks and cleared by Dispose
    VaneCTIApp3 *m_pApp;
    int m_nTimerId = 0;
    bool m_bInTick = false;
};

// Reference counted like every notify object; the owner releases it. Every
// handler runs with a reference of its caller (the window's or the timer's),
// so releasing the last other one inside a handler frees the object when
// that handler returns, on that thread.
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

    // Atomic: an Application released on another thread stops this object
    // there while its timer may tick here.
    std::atomic<pylonex::CApplication *> m_pApplication;
    std::atomic<bool> m_bDisposing{false};
    std::atomic<bool> m_bReconnectPending{false};
    std::atomic<bool> m_bStopped{false}; // the stop event
    bool m_bTimerRunning = false;
    CHiddenTimerWnd *m_timerWnd; // deleted through its Dispose
};
