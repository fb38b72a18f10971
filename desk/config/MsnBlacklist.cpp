// MsnBlacklist: the msn_blacklist table as the blacklist dialog lists, adds and removes MSNs.
#include "desk/config/MsnBlacklist.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "desk/core/GlobalLog.h"

#include <algorithm>

namespace {
const QString masterDatabase = QStringLiteral("ardena_master");
}

QStringList LoadBlacklist(db::Connection &connection)
{
    connection.SelectDB(masterDatabase);
    db::Recordset rs;
    // The order is the server's ordering of MSN, which SortedInsertIndex does not necessarily
    // reproduce.
    rs.Open(QStringLiteral("select * from `msn_blacklist` order by MSN"), connection);
    QStringList msns;
    for (; !rs.Eof(); rs.MoveNext())
        msns << rs.Fields(QStringLiteral("MSN")).Value();
    return msns;
}

bool AddToBlacklist(db::Connection &connection, const QString &msn)
{
    // The check comes before SelectDB, so an empty MSN neither touches the connection nor logs
    // anything.
    if (msn.isEmpty())
        return false;
    connection.SelectDB(masterDatabase);
    connection.Execute(QStringLiteral("insert into `msn_blacklist` (MSN) values (?)"), {msn});
    WriteGlobalLog(QStringLiteral("added ") + msn + QStringLiteral(" to blacklist"), LogNotice, QString(), QString());
    return true;
}

bool RemoveFromBlacklist(db::Connection &connection, const QString &msn)
{
    connection.SelectDB(masterDatabase);
    // One of possibly several equal rows: the MSN stays blacklisted while another is left.
    const auto removed = connection.Execute(QStringLiteral("delete from `msn_blacklist` where MSN=? limit 1"), {msn});
    // 0 rows means another desk has already removed the last row of this MSN.
    if (removed == 0)
        return false;
    WriteGlobalLog(QStringLiteral("deleted ") + msn + QStringLiteral(" from blacklist"), LogNotice, QString(), QString());
    return true;
}

int SortedInsertIndex(const QStringList &entries, const QString &text)
{
    // upper_bound with a case-insensitive order: for {"a", "B", "b", "c"} and "b" it returns 3,
    // after both equals; entries must already be sorted in this order.
    const auto at = std::upper_bound(entries.begin(), entries.end(), text, [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return int(at - entries.begin());
}
