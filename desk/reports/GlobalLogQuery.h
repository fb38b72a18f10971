// GlobalLogQuery: the filter of the global log viewer, its query and the cells of one entry.
#pragma once

#include "common/db/Param.h"

#include <QString>

#include <array>

namespace db {
class Recordset;
}

struct GlobalLogFilter {
    QString from;                  // 'Y-MM-01'
    QString to;                    // 'Y-MM-31'
    std::array<bool, 3> levels{};  // Info, Notice, Error ticked
    bool msnOnly = false;
    QString msn;                   // as typed, not trimmed
};

struct BoundQuery {
    QString sql;
    db::Params params;
};

bool AnyLevelChosen(const GlobalLogFilter &filter);

// The month's entries of the ticked levels, of one MSN when asked; no order
// clause (the server's order). Needs at least one ticked level.
BoundQuery GlobalLogQuery(const GlobalLogFilter &filter);

// The eight cells of the grid (date, time, event, level, MSN, caller number,
// user name or else the initials, computer) and the level as a number (-1
// when the column holds no level 0 to 2).
struct GlobalLogEntry {
    std::array<QString, 8> cells;
    int level = -1;
};
GlobalLogEntry ReadGlobalLogEntry(const db::Recordset &rs);
