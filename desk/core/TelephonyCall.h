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
        ConnectFailed, // Connect refused: no server or logon refused
        CallFailed,    // a failure after Connect (first line, Open, MakeCall)
    } kind;
    QString error; // the library's own description, when it gave one
};

// Creates Application, logs on, opens every line of the logon and dials
// number (blanks at both ends removed) from the first line; disposes of the
// object afterwards (not after a failed Connect, which leaves nothing open).
TelephonyCallResult PlaceTelephonyCall(const TelephonyLogon &logon, const QString &number);
