// CallLifeCycle: the "/inc", "/con", "/forcecon" and "/end" paths and the ringing window's ticks.
#pragma once

#include "desk/core/ActiveCalls.h"

#include <QtGlobal>
#include <exception>

struct CallState;
class DeskWindow;

class CallLifeCycle {
public:
    CallLifeCycle(DeskWindow &window, CallState &call);

    // "/inc": blacklist check, ringing window, the ringing row. False when
    // the program ended.
    bool Incoming();
    // "/con" and "/forcecon": take the ringing row over, log the call in
    // msnlogs, select the client. False when the program ended.
    bool Connect(bool forced);
    // "/end": deletes the still-ringing row after 2 s when the settings say
    // so; always ends the program.
    void CallEnded();

    // Ticks of the ringing window's poll (500 ms) and time-out (30 s). A
    // poll that finds the server unreachable keeps ringing; after
    // kUnreachableGraceMs without reaching it the desk shows the error and
    // ends, leaving the ringing row for "/end".
    void CheckTemp();
    static constexpr qint64 kUnreachableGraceMs = 15000;
    void TimeOut();

    // Removes this call's answered row (after sending or when the window closes).
    void EndActiveCall();

    // No tick does anything after this (the program is ending).
    void Stop() { m_stopped = true; }

private:
    void waitForSubtitle();
    void endWithError(std::exception_ptr error);
    DeskUser user() const;

    DeskWindow &m_window;
    CallState &m_call;
    bool m_inTick = false;
    bool m_stopped = false;
    std::vector<ActiveCallRow> m_rowsAtStart; // the call's rows when the ringing window started
    qint64 m_unreachableSince = -1; // clock time of the first poll that failed to reach the server
};
