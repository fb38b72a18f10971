// The activecalls, msnlogs and msn_blacklist rows of the call life cycle; every value goes in as a parameter.
#pragma once

#include "desk/core/RingingPoll.h"

#include <QDateTime>
#include <QString>

#include <vector>

struct DeskUser {
    QString userName;
    QString userInitials;
    QString computerName;
};

// The CallerNr under which activecalls holds the call: the caller's number;
// for a call without one that the bridge named by its id, "withheld ID " and
// the id (a blank never comes in a number from the command line), so that
// two such calls at once each ring on a row of their own.
QString ActiveCallNumber(const QString &callerNr, const QString &callId);

// True when the MSN is on the blacklist.
bool MSNBlacklisted(const QString &msn);

// Adds the ringing row (inc 1) unless one exists for MSN and caller number.
void AddRingingRowOnce(const QString &msn, const QString &callerNr);

// Marks the call's ringing row as answered by this desk; false when this
// desk's update changed nothing (taken by another desk, or never rang).
bool TakeOverRingingRow(const QString &msn, const QString &callerNr, const DeskUser &user);

// The take-over row of msnlogs: one call, the other counts at their defaults.
void AddTakeOverLog(const QString &msn, const QDateTime &when, const DeskUser &user);

// Deletes the still-ringing row.
void DeleteRingingRow(const QString &msn, const QString &callerNr);

// Deletes the answered rows of the call.
void DeleteAnsweredRows(const QString &msn, const QString &callerNr);

// Every row of the MSN and caller number, ringing or answered.
std::vector<ActiveCallRow> PollActiveCall(const QString &msn, const QString &callerNr);
