// CallState: the call window's public call members (MSN, caller number and how the desk was started).
#pragma once

#include <QString>

#include <optional>

// A caller's details as `callers` holds them (empty texts: no row).
struct CallerRow {
    QString company;
    QString person;
    QString city;
    bool operator==(const CallerRow &) const = default;
};

struct CallState {
    QString Param1;             // MSN of the call (word 1 of the command line)
    QString Param2;             // caller number (word 2)
    // The call's CallerNr in activecalls, fixed at the start (ActiveCallNumber):
    // a number the journal later puts into Param2 does not change the call.
    QString ActiveCallNr;
    bool IncCall = false;       // started with "/inc"
    bool ConCall = false;       // started with "/con" or "/forcecon"
    bool ForcedCon = false;     // started with "/forcecon"
    bool Callernrexists = false; // Param2 is not empty
    bool MsgTypeChanged = false;
    // What the start-up read from `callers` for CallerAsReadNr: a stored
    // detail counts as changed only where the operator typed over it.
    std::optional<CallerRow> CallerAsRead;
    QString CallerAsReadNr;
};
