// Decision of a ringing-window poll.
#include "desk/core/RingingPoll.h"

PollOutcome DecidePoll(const std::optional<ActiveCallRow> &row, const QString &localComputerName)
{
    // A gone row is decided first: its empty fields would match an empty
    // computer name and read as "answered here".
    if (!row)
        return PollOutcome::RowGone;
    if (row->inc == QLatin1String("1"))
        return PollOutcome::KeepRinging;
    if (row->computerName == localComputerName)
        return PollOutcome::AnsweredHere;
    return PollOutcome::AnsweredElsewhere;
}
