// ReportIndexes: the indexes the reports need, made at the master unlock on a server that lacks them.
#include "desk/core/ReportIndexes.h"

#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Recordset.h"

namespace {

struct ReportIndex {
    const char *database;
    const char *table;
    const char *name;
    const char *columns;
};

// As the dumps in sql/ create them.
constexpr ReportIndex reportIndexes[] = {
    // The summaries read every sum from the index alone.
    {"ardena_user", "msnlogs", "MSNDateSums", "`MSN`,`LogDate`,`Calls`,`eMail`,`SMS`,`Fax`,`Print`,`Duration`"},
    {"ardena_user", "msg_content", "MSNDate", "`MSN`,`ContentDate`"},
    {"ardena_client", "msn_data", "CustomerID", "`CustomerID`"},
};

constexpr unsigned duplicateKeyName = 1061;
constexpr int tableLockWaitSeconds = 5;

bool exists(db::Connection &conn, const ReportIndex &index)
{
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.STATISTICS "
                           "WHERE TABLE_SCHEMA=? AND TABLE_NAME=? AND INDEX_NAME=?"),
            conn,
            {QString::fromLatin1(index.database), QString::fromLatin1(index.table), QString::fromLatin1(index.name)});
    return rs.Fields(QStringLiteral("n")).Value().toInt() > 0;
}

} // namespace

int CreateMissingReportIndexes(db::Connection &conn)
{
    // Indexing a large table takes the server a while.
    db::ScopedStatementLimit longer(conn, db::Connection::LongStatementLimitMs);
    int created = 0;
    for (const ReportIndex &index : reportIndexes) {
        try {
            if (exists(conn, index))
                continue;
            // WAIT: a desk holding the table (a long report, an open
            // transaction) must not hold up every call logged meanwhile.
            conn.Execute(QStringLiteral("ALTER TABLE `%1`.`%2` WAIT %5 ADD INDEX `%3` (%4)")
                             .arg(QLatin1String(index.database), QLatin1String(index.table),
                                  QLatin1String(index.name), QLatin1String(index.columns))
                             .arg(tableLockWaitSeconds));
            ++created;
        } catch (const db::Error &e) {
            if (e.serverErrno() == duplicateKeyName)
                continue;
            // Refused (rights, the table busy too long): the next unlock tries again.
        }
    }
    return created;
}
