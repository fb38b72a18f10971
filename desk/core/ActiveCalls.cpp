// activecalls coordination between desks, msnlogs take-over rows and the blacklist check.
#include "desk/core/ActiveCalls.h"

#include "common/db/Recordset.h"
#include "desk/core/modDeklaration.h"

namespace {
// Selected before every activecalls and msnlogs statement, because MSNBlacklisted switches the
// shared connection to ardena_master.
const QString userDb = QStringLiteral("ardena_user");
}

QString ActiveCallNumber(const QString &callerNr, const QString &callId)
{
    // Examples: caller "0301234" is returned as is; an empty caller with id "17" gives "withheld
    // ID 17"; an empty caller with an empty id returns empty.
    if (!callerNr.isEmpty() || callId.isEmpty())
        return callerNr;
    return QStringLiteral("withheld ID ") + callId;
}

bool MSNBlacklisted(const QString &msn)
{
    dbConnection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `msn_blacklist` where MSN=?"), dbConnection, {msn});
    // Any matching row counts as blacklisted.
    return !rs.Eof();
}

void AddRingingRowOnce(const QString &msn, const QString &callerNr)
{
    dbConnection.SelectDB(userDb);
    db::Recordset rs;
    // The lookup and the insert are two separate statements, and only a ringing row (inc=1) counts
    // as existing.
    rs.Open(QStringLiteral("select * from `activecalls` where MSN=? and CallerNr=? and inc=1"), dbConnection,
            {msn, callerNr});
    if (!rs.Eof())
        return;
    dbConnection.Execute(QStringLiteral("insert into `activecalls` (MSN, CallerNr, inc) values (?, ?, 1)"),
                         {msn, callerNr});
}

bool TakeOverRingingRow(const QString &msn, const QString &callerNr, const DeskUser &user)
{
    dbConnection.SelectDB(userDb);
    // One statement, checked by what it changed: of two desks answering at
    // once the server lets only one turn the ringing row into an answered one.
    dbConnection.Execute(QStringLiteral("update `activecalls` set UserInitials=?, UserName=?, ComputerName=?, inc=0, "
                                        "con=1 where MSN=? and CallerNr=? and inc='1'"),
                         {user.userInitials, user.userName, user.computerName, msn, callerNr});
    // Only a ringing row that matched and was changed by this statement makes the result true.
    return dbConnection.RowsChanged() > 0;
}

void AddTakeOverLog(const QString &msn, const QDateTime &when, const DeskUser &user)
{
    dbConnection.SelectDB(userDb);
    // The date is written as yyyy-MM-dd and the time as 24-hour HH:mm:ss.
    dbConnection.Execute(QStringLiteral("insert into `msnlogs` (MSN, LogDate, LogTime, Calls, UserInitials, UserName, "
                                        "ComputerName) values (?, ?, ?, 1, ?, ?, ?)"),
                         {msn, when.date().toString(Qt::ISODate), when.time().toString(QStringLiteral("HH:mm:ss")),
                          user.userInitials, user.userName, user.computerName});
}

void DeleteRingingRow(const QString &msn, const QString &callerNr)
{
    dbConnection.SelectDB(userDb);
    dbConnection.Execute(QStringLiteral("delete from `activecalls` where MSN=? and CallerNr=? and inc=1"),
                         {msn, callerNr});
}

void DeleteAnsweredRows(const QString &msn, const QString &callerNr)
{
    dbConnection.SelectDB(userDb);
    // Only answered rows (con='1') are removed; a row still ringing stays.
    dbConnection.Execute(QStringLiteral("delete from `activecalls` where MSN=? and CallerNr=? and con='1'"),
                         {msn, callerNr});
}

std::vector<ActiveCallRow> PollActiveCall(const QString &msn, const QString &callerNr)
{
    dbConnection.SelectDB(userDb);
    // Uses the shared dbRecordset2 and closes it before returning.
    db::Recordset &rs = dbRecordset2;
    rs.Open(QStringLiteral("select * from `activecalls` where MSN=? and CallerNr=?"), dbConnection, {msn, callerNr});
    std::vector<ActiveCallRow> rows;
    // Every row is collected, whatever its inc and con values.
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back(ActiveCallRow{rs.Fields(QStringLiteral("inc")).Value(), rs.Fields(QStringLiteral("con")).Value(),
                                     rs.Fields(QStringLiteral("UserName")).Value(),
                                     rs.Fields(QStringLiteral("UserInitials")).Value(),
                                     rs.Fields(QStringLiteral("ComputerName")).Value()});
    rs.Close();
    return rows;
}
