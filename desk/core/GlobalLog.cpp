// WriteGlobalLog: one entry of the shared event log (ardena_user.globallogs).
#include "desk/core/GlobalLog.h"

#include "desk/core/modDeklaration.h"

#include <QDateTime>

void WriteGlobalLog(const QString &LogEvent, std::int16_t LogLevel, const QString &MSN, const QString &CallerNr) {
    const QDateTime now = QDateTime::currentDateTime();
    dbConnection.SelectDB(QStringLiteral("ardena_user"));
    // One insert; the table is never read for it.
    dbConnection.Execute(QStringLiteral("insert into `globallogs` (LogDate, LogTime, LogEvent, LogLevel, MSN, CallerNr, "
                                        "UserName, UserInitials, ComputerName, Version) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {now.date().toString(Qt::ISODate), now.time().toString(QStringLiteral("HH:mm:ss")), LogEvent,
                          LogLevel, MSN, CallerNr, currentUserName, currentUserInitials, localComputerName, appVersion});
}
