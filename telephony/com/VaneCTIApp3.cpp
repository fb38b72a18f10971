// VaneCTIApp3: call notifications to Call objects and events; reconnect on the timer.
#include "telephony/com/VaneCTIApp3.h"

#include "telephony/com/CApplication.h"
#include "telephony/cti/ECtiCallInfo.h"

#include <QThread>
#include <QTimerEvent>
#include <atomic>

namespace {

std::atomic<int> reconnectPeriod{5000};

} // namespace

bool CHiddenTimerWnd::Create(int periodMs)
{
    m_nTimerId = startTimer(periodMs);
    return m_nTimerId != 0;
}

void CHiddenTimerWnd::StopTimer()
{
    if (m_nTimerId != 0)
        killTimer(m_nTimerId);
    m_nTimerId = 0;
}

void CHiddenTimerWnd::Dispose()
{
    {
        std::lock_guard lock(m_lock);
        m_pApp = nullptr;
    }
    QThread *owner = thread();
    if (owner == QThread::currentThread()) {
        StopTimer();
        if (m_bInTick)
            deleteLater(); // released by its own tick: gone once the tick has returned
        else
            delete this;
    } else if (!owner || owner->isFinished()) {
        delete this; // its thread will never tick again, nor delete it
    } else {
        deleteLater(); // its thread stops the timer as it deletes it
    }
}

void CHiddenTimerWnd::timerEvent(QTimerEvent *)
{
    VaneCTIApp3 *app = nullptr;
    {
        std::lock_guard lock(m_lock);
        if (m_pApp && AddRefIfAlive(m_pApp))
            app = m_pApp;
    }
    if (!app) {
        StopTimer();
        return;
    }
    m_bInTick = true;
    if (app->OnTimerTick() == 0)
        StopTimer();
    Release(app); // may be the last reference: Dispose then defers the delete
    m_bInTick = false;
}

void VaneCTIApp3::SetReconnectPeriod(int ms) { reconnectPeriod = ms > 0 ? ms : 5000; }

VaneCTIApp3::VaneCTIApp3(pylonex::CApplication *app)
    : m_pApplication(app), m_timerWnd(new CHiddenTimerWnd(this))
{
    m_bTimerRunning = m_timerWnd->Create(reconnectPeriod);
}

std::string VaneCTIApp3::StartError() const
{
    if (!HasEventWindow())
        return "The event window could not be created: the program has no QCoreApplication.";
    if (!m_bTimerRunning)
        return "The reconnect timer could not be started: the creating thread runs no Qt event loop.";
    return {};
}

VaneCTIApp3::~VaneCTIApp3()
{
    m_pApplication = nullptr;
    m_bReconnectPending = false;
    m_bDisposing = true;
    m_timerWnd->Dispose();
}

void VaneCTIApp3::Stop()
{
    m_pApplication = nullptr;
    m_bReconnectPending = false;
    m_bDisposing = true;
    m_bStopped = true;
    CloseWindowQueue();
}

int VaneCTIApp3::OnTimerTick()
{
    if (m_bStopped)
        return 0;
    if (!m_bReconnectPending)
        return 1;
    m_bReconnectPending = false;
    // A failed attempt closes its connection (VaneCTIApp::Connect), so none
    // pile up, and its end is no loss of the server (OnWindowDisconnected).
    if (Connect(3) != 0)
        m_bReconnectPending = true;
    else if (pylonex::CApplication *app = m_pApplication; !m_bDisposing && app)
        app->fireReconnect();
    return 1;
}

// Only the end of the connection that the last successful Connect made is a
// loss: the end of a failed attempt's connection, of an older one or of any
// connection after a failed Connect changes nothing. So an Application that
// never connected never reconnects, and each loss fires OnDisconnect once.
void VaneCTIApp3::OnWindowDisconnected(std::uint64_t connection)
{
    if (m_bDisposing || connection == 0 || connection != CurrentConnection())
        return;
    ForgetCurrentConnection();
    m_bReconnectPending = true;
    if (pylonex::CApplication *app = m_pApplication)
        app->notifyDisconnect();
}

void VaneCTIApp3::OnNewUserMessageEvent()
{
    if (pylonex::CApplication *app = m_pApplication)
        app->fireNewUserMessage();
}

void VaneCTIApp3::OnCall(int state, const ECtiCallInfo &info)
{
    if (pylonex::CApplication *app = m_pApplication)
        app->onCallEvent(Callstate(state), callEventOf(info));
}

void VaneCTIApp3::OnCallConferenced(const ECtiCallInfo &info) { OnCall(csConferenced, info); }
void VaneCTIApp3::CallOffering(const ECtiCallInfo &info) { OnCall(csOffering, info); }
void VaneCTIApp3::CallDialing(const ECtiCallInfo &info) { OnCall(csDialing, info); }
void VaneCTIApp3::CallRingback(const ECtiCallInfo &info) { OnCall(csRingback, info); }
void VaneCTIApp3::CallConnected(const ECtiCallInfo &info) { OnCall(csConnected, info); }
void VaneCTIApp3::CallHold(const ECtiCallInfo &info) { OnCall(csHold, info); }
void VaneCTIApp3::RemotePartyChanged(const ECtiCallInfo &info) { OnCall(csRemotePartyChanged, info); }
void VaneCTIApp3::CallBusy(const ECtiCallInfo &info) { OnCall(csBusy, info); }
void VaneCTIApp3::CallDisconnect(const ECtiCallInfo &info) { OnCall(csDisconnected, info); }
void VaneCTIApp3::CallDestroyed(const ECtiCallInfo &info) { OnCall(csDestroyed, info); }
