// Ringing, take-over and end of a call, coordinated with the other desks through activecalls.
#include "desk/core/CallLifeCycle.h"

#include "common/db/Error.h"
#include "desk/core/CallState.h"
#include "desk/core/DeskSettings.h"
#include "desk/core/DeskWindow.h"
#include "desk/core/StartupErrors.h"
#include "desk/core/modDeklaration.h"
#include "platform/Clock.h"

CallLifeCycle::CallLifeCycle(DeskWindow &window, CallState &call) : m_window(window), m_call(call) {}

DeskUser CallLifeCycle::user() const { return DeskUser{currentUserName, currentUserInitials, localComputerName}; }

void CallLifeCycle::waitForSubtitle()
{
    Clock::current().waitUntil([this] { return !m_window.SubtitleBusy(); });
}

bool CallLifeCycle::Incoming()
{
    m_call.IncCall = true;
    if (MSNBlacklisted(m_call.Param1)) {
        if (SettingIsOn(QStringLiteral("SubtitleBlacklistedMSN"))) {
            m_window.ShowSubtitle(QStringLiteral("Incoming call for blacklisted MSN ") + m_call.Param1, 5, 28);
            m_window.HideWindow();
            waitForSubtitle();
        }
        m_window.EndProgram();
        return false;
    }
    m_window.MakeRingingWindow(SettingIsOn(QStringLiteral("TransparentIncomingWindow")));
    // Answered rows already there belong to other calls of this MSN and number.
    m_rowsAtStart = PollActiveCall(m_call.Param1, m_call.ActiveCallNr);
    AddRingingRowOnce(m_call.Param1, m_call.ActiveCallNr);
    m_window.SelectClientByMSN(m_call.Param1);
    return true;
}

bool CallLifeCycle::Connect(bool forced)
{
    m_call.ForcedCon = forced;
    m_call.ConCall = true;
    if (MSNBlacklisted(m_call.Param1)) {
        m_window.EndProgram();
        return false;
    }
    m_window.StartDurationTimer();
    if (!TakeOverRingingRow(m_call.Param1, m_call.ActiveCallNr, user()) && !forced) {
        m_window.EndProgram();
        return false;
    }
    AddTakeOverLog(m_call.Param1, Clock::current().now(), user());
    m_window.SelectClientByMSN(m_call.Param1);
    return true;
}

void CallLifeCycle::CallEnded()
{
    if (SettingIsOn(QStringLiteral("CloseWinAfterRingStops"))) {
        m_window.HideWindow();
        Clock::current().wait(2000);
        DeleteRingingRow(m_call.Param1, m_call.ActiveCallNr);
    }
    m_window.EndProgram();
}

void CallLifeCycle::CheckTemp()
{
    // A tick never runs inside another: the waits below keep events flowing.
    if (m_inTick || m_stopped)
        return;
    m_inTick = true;
    struct Leave {
        bool &flag;
        ~Leave() { flag = false; }
    } leave{m_inTick};

    // A silent server holds a poll for up to a statement limit: the grace
    // counts from when the failing poll began.
    const qint64 started = Clock::current().elapsedMs();
    try {
        const PollDecision decision
            = DecidePoll(PollActiveCall(m_call.Param1, m_call.ActiveCallNr), m_rowsAtStart, localComputerName);
        m_unreachableSince = -1;
        switch (decision.outcome) {
        case PollOutcome::KeepRinging:
            return;
        case PollOutcome::AnsweredHere:
            m_window.StopRingingTimers();
            Clock::current().wait(3000);
            m_window.EndProgram();
            return;
        case PollOutcome::RowGone:
            if (SettingIsOn(QStringLiteral("CloseWinAfterRingStops")))
                m_window.EndProgram();
            return;
        case PollOutcome::AnsweredElsewhere:
            if (SettingIsOn(QStringLiteral("SubtitleCallAnsweredBy"))) {
                m_window.StopRingingTimers();
                m_window.ShowSubtitle(QStringLiteral("Call answered by ") + decision.answered.userName
                                          + QStringLiteral(" on ") + decision.answered.computerName,
                                      5, 28);
                m_window.HideWindow();
                waitForSubtitle();
            }
            m_window.EndProgram();
            return;
        }
    } catch (const db::Error &e) {
        // A short server restart: the next tick logs on again and the call
        // goes on ringing; its row is still there.
        const qint64 now = Clock::current().elapsedMs();
        if (e.LostConnection() && m_unreachableSince < 0)
            m_unreachableSince = started;
        if (e.LostConnection() && now - m_unreachableSince < kUnreachableGraceMs)
            return;
        endWithError(std::current_exception());
    } catch (...) {
        endWithError(std::current_exception());
    }
}

void CallLifeCycle::endWithError(std::exception_ptr error)
{
    // A window that can no longer poll would ring on for nothing.
    m_window.StopRingingTimers();
    ReportError(m_window, error);
    m_window.EndProgram();
}

void CallLifeCycle::TimeOut()
{
    if (!m_stopped)
        m_window.EndProgram();
}

void CallLifeCycle::EndActiveCall()
{
    try {
        DeleteAnsweredRows(m_call.Param1, m_call.ActiveCallNr);
    } catch (...) {
        ReportError(m_window, std::current_exception());
    }
}
