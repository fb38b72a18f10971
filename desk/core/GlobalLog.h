// WriteGlobalLog: one entry of the shared event log (ardena_user.globallogs).
#pragma once

#include <QString>
#include <cstdint>

// Log levels of globallogs.
enum GlobalLogLevel : std::int16_t { LogInfo = 0, LogNotice = 1, LogError = 2 };

// Adds one row with today's date, the time, the event, level, MSN, caller
// number, and the operator, initials, computer and version of this desk.
// Leaves ardena_user the current database of dbConnection; database errors
// go to the caller.
void WriteGlobalLog(const QString &LogEvent, std::int16_t LogLevel, const QString &MSN, const QString &CallerNr);
