// Decision of a ringing-window poll.
#include "desk/core/RingingPoll.h"

#include <algorithm>

namespace {

bool ringing(const ActiveCallRow &row) { return row.inc == QLatin1String("1"); }
bool answered(const ActiveCallRow &row) { return !ringing(row) && row.con == QLatin1String("1"); }

} // namespace

PollDecision DecidePoll(const std::vector<ActiveCallRow> &now, const std::vector<ActiveCallRow> &atStart,
                        const QString &localComputerName)
{
    if (std::any_of(now.begin(), now.end(), ringing))
        return {PollOutcome::KeepRinging, {}};
    // Rows with the same values cannot be told apart: a new one shows as one more of them.
    std::vector<ActiveCallRow> known = atStart;
    std::vector<ActiveCallRow> added;
    for (const ActiveCallRow &row : now) {
        if (!answered(row))
            continue;
        const auto same = std::find(known.begin(), known.end(), row);
        if (same != known.end())
            known.erase(same);
        else
            added.push_back(row);
    }
    if (added.empty())
        return {PollOutcome::RowGone, {}};
    // Of two new answers at once, this desk's own says more to its operator.
    const auto here = std::find_if(added.begin(), added.end(), [&](const ActiveCallRow &row) {
        return row.computerName == localComputerName;
    });
    if (here != added.end())
        return {PollOutcome::AnsweredHere, *here};
    return {PollOutcome::AnsweredElsewhere, added.front()};
}
