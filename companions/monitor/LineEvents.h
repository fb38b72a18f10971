// LineEvents: what a call event or a click on a line button means for the grid.
#pragma once

#include "companions/monitor/MonitorState.h"

#include <QColor>
#include <QString>
#include <optional>

namespace monitor {

enum class CallEvent { Dialing, Offering, Connected, Destroyed };

// The fields of the event's call that the grid shows.
struct CallInfo {
    QString parentLineNumber;
    QString localNumber;
    QString currentNumber;
    long outBound = 0;
};

inline const QColor Green{0, 255, 0};
inline const QColor Yellow{255, 255, 0};
inline const QColor Red{255, 0, 0};

// What changes at one grid position.
struct LineChange {
    int index;
    int state;
    bool blink;                   // the blink timer runs afterwards
    std::optional<QColor> colour; // none: the button keeps its colour
    QString text;
};

// Finds the first position whose number equals the call's line (exact text)
// and sets its state; nothing when no position matches.
std::optional<LineChange> ApplyCallEvent(MonitorState &state, CallEvent event, const CallInfo &call);

// The colour after one blink tick.
QColor BlinkColour(const QColor &current);

// A click on position i: nothing, a call from the own line to the clicked
// line, or taking its ringing call over to the own line.
struct ClickAction {
    enum Kind { Nothing, Call, PickUp } kind = Nothing;
    QString line;   // the line the request goes to (by its number text)
    QString number; // the number dialled or redirected to
};
ClickAction ActionFor(const MonitorState &state, int i);

} // namespace monitor
