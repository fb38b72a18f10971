// Decision of a ringing-window poll.
#include "desk/core/RingingPoll.h"

PollOutcome DecidePoll(const std::optional<ActiveCallRow> &row, const QString &localComputerName)
{
    const ActiveCallRow fields = row.value_or(ActiveCallRow{});
    if (fields.inc == QLatin1String("1"))
        return PollOutcome::KeepRinging;
    if (fields.computerName == localComputerName)
        return PollOutcome::AnsweredHere;
    if (!row)
        return PollOutcome::RowGone;
    return PollOutcome::AnsweredElsewhere;
}
