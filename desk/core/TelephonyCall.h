// TelephonyCall: places one call through the telephony library, created by class id and called by name.
#pragma once

#include <QString>

struct TelephonyLogon {
    QString server;
    int port = 7202;
    QString user;
    QString password; // goes to the library only, never logged or shown
};

// The logon of a call button: TAPIServer of the settings table (read by the
// caller), port 7202, and [ardena] TAPIUser (the computer name) and
// TAPIPass ("quompa") of the settings file.
TelephonyLogon ButtonCallLogon(const QString &tapiServer);

struct TelephonyCallResult {
    enum Kind {
        Called,        // MakeCall went out; the call goes on without us
        NotAvailable,  // the library's Application could not be created
        ConnectFailed, // Connect refused or not done within the limit
        CallFailed,    // a failure after Connect (first line, Open, a refused MakeCall) or the limit
        MayHaveCalled, // MakeCall was sent and no answer came: the call may be under way
        Busy,          // another call of this desk is being placed: nothing done
    } kind;
    QString error; // the library's own description, or the limit that ran out
};

// The desk's own limit for the whole dialogue of a call button (logon, every
// line opened, the call made): a working server answers each request at
// once; one that did not answer within this time is not waited for, even
// though the library waits up to 30 s for each of its requests.
inline constexpr int kCallDialogueLimitMs = 30000;

// Creates Application, logs on, opens every line of the logon and dials
// number (blanks at both ends removed) from the first line; disposes of the
// object afterwards (not after a failed Connect, which leaves nothing open).
// The dialogue runs on a worker thread of its own, which creates, calls,
// disposes of and releases the object; the caller waits on the current
// clock with events flowing (its windows repaint and answer) until the
// dialogue ends, kCallDialogueLimitMs pass or the program ends. Given up,
// the attempt never dials: the worker looks before each Open and before
// MakeCall, then disposes of the object. Given up (or cut off) once MakeCall
// was sent, the outcome is unknown: MayHaveCalled. One call at a time: while one is
// under way another gives Busy at once.
TelephonyCallResult PlaceTelephonyCall(const TelephonyLogon &logon, const QString &number);
// A call is being placed (the caller is still waiting for it).
bool TelephonyCallUnderWay();
