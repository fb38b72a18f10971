// What one poll of the ringing window makes of the call's activecalls rows.
#pragma once

#include <QString>

#include <vector>

struct ActiveCallRow {
    QString inc;
    QString con;
    QString userName;
    QString userInitials;
    QString computerName;

    bool operator==(const ActiveCallRow &) const = default;
};

enum class PollOutcome {
    KeepRinging,       // a ringing row is there
    AnsweredHere,      // taken over at this computer: end after 3 s
    RowGone,           // deleted by "/end": end when CloseWinAfterRingStops is 1
    AnsweredElsewhere, // taken over at another desk: optional subtitle, end
};

struct PollDecision {
    PollOutcome outcome = PollOutcome::KeepRinging;
    ActiveCallRow answered; // the row that answered the call (AnsweredHere, AnsweredElsewhere)
};

// Rows of one MSN and caller number carry no key: a ringing row (inc 1)
// keeps the window ringing, whatever else is there. Once none rings, the
// call was answered only by an answered row that is more often there now
// than when the window started ringing (atStart): rows left by earlier
// calls, or by a desk that was killed, never end it. Otherwise the row is
// gone.
PollDecision DecidePoll(const std::vector<ActiveCallRow> &now, const std::vector<ActiveCallRow> &atStart,
                        const QString &localComputerName);
