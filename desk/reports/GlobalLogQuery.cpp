// GlobalLogQuery: the filter of the global log viewer, its query and the cells of one entry.
#include "desk/reports/GlobalLogQuery.h"

#include "common/db/Recordset.h"

// GlobalLogQuery needs this to hold: with no level ticked, its level list would be empty and the
// statement would end in "LogLevel in ()".
bool AnyLevelChosen(const GlobalLogFilter &filter)
{
    return filter.levels[0] || filter.levels[1] || filter.levels[2];
}

BoundQuery GlobalLogQuery(const GlobalLogFilter &filter)
{
    BoundQuery q;
    q.sql = QStringLiteral("select * from `globallogs` where LogDate between ? AND ?");
    // The parameters follow the placeholders in order: the month's from and to bounds, then the
    // MSN only when the filter is limited to one.
    q.params = {filter.from, filter.to};
    if (filter.msnOnly) {
        q.sql += QStringLiteral(" and MSN=?");
        q.params.emplace_back(filter.msn);
    }
    QStringList levels;
    // The levels go into the text as digits rather than as parameters, e.g. Info and Error ticked
    // give " and LogLevel in (0,2)".
    for (int level = 0; level < 3; ++level)
        if (filter.levels[size_t(level)])
            levels << QString::number(level);
    q.sql += QStringLiteral(" and LogLevel in (") + levels.join(QLatin1Char(',')) + QLatin1Char(')');
    return q;
}

GlobalLogEntry ReadGlobalLogEntry(const db::Recordset &rs)
{
    auto field = [&rs](const char *name) { return rs.Fields(QString::fromLatin1(name)).Value(); };
    GlobalLogEntry e;
    QString user = field("UserName");
    // An entry with an empty user name shows the user's initials in that cell instead.
    if (user.isEmpty())
        user = field("UserInitials");
    const QString level = field("LogLevel");
    e.cells = {field("LogDate"), field("LogTime"), field("LogEvent"), level,
               field("MSN"),     field("CallerNr"), user,             field("ComputerName")};
    bool ok = false;
    const int n = level.toInt(&ok);
    // A LogLevel that is not a number or lies outside 0 to 2 gives -1, e.g. "3" or "" both give
    // -1.
    e.level = ok && n >= 0 && n <= 2 ? n : -1;
    return e;
}
