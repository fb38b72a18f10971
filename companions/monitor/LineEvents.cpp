// LineEvents: what a call event or a click on a line button means for the grid.
#include "companions/monitor/LineEvents.h"

#include "companions/monitor/LineNumber.h"

namespace monitor {

std::optional<LineChange> ApplyCallEvent(MonitorState &state, CallEvent event, const CallInfo &call)
{
    for (int i = 1; i <= state.lineCount; ++i) {
        if (state.lineNumbers[i] != call.parentLineNumber)
            continue;
        const QString separator = call.outBound != 0 ? QStringLiteral(" > ") : QStringLiteral(" < ");
        LineChange change{i, Idle, false, std::nullopt, QString()};
        switch (event) {
        case CallEvent::Dialing:
            change = {i, Dialing, false, Yellow, call.localNumber + QStringLiteral(" > ") + call.currentNumber};
            break;
        case CallEvent::Offering:
            change = {i, Offering, true, std::nullopt, call.localNumber + separator + call.currentNumber};
            break;
        case CallEvent::Connected:
            change = {i, Connected, false, Red, call.localNumber + separator + call.currentNumber};
            break;
        case CallEvent::Destroyed:
            change = {i, Idle, false, Green, QString()};
            break;
        }
        state.lineState[i] = change.state;
        return change;
    }
    return std::nullopt;
}

QColor BlinkColour(const QColor &current)
{
    return current == Green ? Red : Green;
}

ClickAction ActionFor(const MonitorState &state, int i)
{
    if (!state.localLine || state.lineNumbers[i] == *state.localLine)
        return {};
    switch (state.lineState[i]) {
    case Idle:
        return {ClickAction::Call, *state.localLine, NormalisedNumber(state.lineNumbers[i])};
    case Offering:
        // The ringing line by its own number text: a normalised "0201" would
        // name no line and the take-over would silently fail.
        return {ClickAction::PickUp, state.lineNumbers[i], NormalisedNumber(*state.localLine)};
    default:
        return {};
    }
}

} // namespace monitor
