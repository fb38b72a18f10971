// What one poll of the ringing window makes of the call's activecalls row.
#pragma once

#include <QString>

#include <optional>

struct ActiveCallRow {
    QString inc;
    QString con;
    QString userName;
    QString userInitials;
    QString computerName;
};

enum class PollOutcome {
    KeepRinging,       // the row still rings
    AnsweredHere,      // taken over at this computer: end after 3 s
    RowGone,           // deleted by "/end": end when CloseWinAfterRingStops is 1
    AnsweredElsewhere, // taken over at another desk: optional subtitle, end
};

// A missing row is gone whatever the computer name; then ringing, here, elsewhere.
PollOutcome DecidePoll(const std::optional<ActiveCallRow> &row, const QString &localComputerName);
