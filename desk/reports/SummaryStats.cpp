// SummaryStats: the summary's look-ups, one query each: sums per MSN and per day, company names, customers.
#include "desk/reports/SummaryStats.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/RowStream.h"

#include <set>

namespace {

// The distinct MSNs (by MsnKey) in parts small enough for "MSN in (...)" to stay a
// range scan of the index, in index order: from 1000 values on the server
// joins a table of them instead and groups through a temporary table.
std::vector<QStringList> msnParts(const QStringList &msns)
{
    constexpr qsizetype partSize = 500;
    std::set<QString> seen;
    std::vector<QStringList> parts;
    for (const QString &msn : msns) {
        // One of MSNs the server takes for the same is enough.
        if (!seen.insert(MsnKey(msn)).second)
            continue;
        if (parts.empty() || parts.back().size() == partSize)
            parts.emplace_back();
        parts.back() << msn;
    }
    return parts;
}

// "MSN in (?, ?, ...)", the MSNs bound.
QString msnList(const QStringList &msns, db::Params &params)
{
    QStringList marks;
    for (const QString &msn : msns) {
        params.emplace_back(msn);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("MSN in (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QString MsnKey(const QString &msn)
{
    qsizetype end = msn.size();
    while (end > 0 && msn[end - 1] == QLatin1Char(' '))
        --end;
    return msn.left(end).toCaseFolded();
}

std::map<QString, SummarySums> QuerySumsByMsn(db::Connection &conn, const QStringList &msns, const DateRange &range)
{
    std::map<QString, SummarySums> sums;
    conn.SelectDB(QStringLiteral("ardena_user"));
    for (const QStringList &part : msnParts(msns)) {
        db::Params params;
        const QString where = msnList(part, params);
        params.emplace_back(SqlDate(range.from));
        params.emplace_back(SqlDate(range.to));
        // The covering index (MSN, LogDate, the six columns) answers it alone.
        db::RowStream rows(conn,
                           QStringLiteral("select MSN, coalesce(sum(eMail),0), coalesce(sum(SMS),0), "
                                          "coalesce(sum(Fax),0), coalesce(sum(Print),0), coalesce(sum(Calls),0), "
                                          "coalesce(sum(Duration),0) from `msnlogs` where ")
                               + where + QStringLiteral(" and LogDate between ? and ? group by MSN"),
                           params);
        while (rows.Next()) {
            auto n = [&rows](int column) { return rows.Bytes(column).toLongLong(); };
            sums[MsnKey(rows.Value(0))] = {n(1), n(2), n(3), n(4), n(5), n(6)};
        }
    }
    return sums;
}

SummarySums TotalOf(const std::map<QString, SummarySums> &sums, const QStringList &msns)
{
    SummarySums total;
    std::set<QString> counted;
    for (const QString &msn : msns) {
        const QString key = MsnKey(msn);
        const auto found = sums.find(key);
        if (!counted.insert(key).second || found == sums.end())
            continue;
        const SummarySums &s = found->second;
        total = {total.email + s.email, total.sms + s.sms,     total.fax + s.fax,
                 total.print + s.print, total.calls + s.calls, total.duration + s.duration};
    }
    return total;
}

DailySums QueryDailySums(db::Connection &conn, const QStringList &msns, const DateRange &range, const QString &column)
{
    DailySums days;
    const qint64 length = range.from.daysTo(range.to) + 1;
    conn.SelectDB(QStringLiteral("ardena_user"));
    for (const QStringList &part : msnParts(msns)) {
        db::Params params{SqlDate(range.from)};
        const QString where = msnList(part, params);
        params.emplace_back(SqlDate(range.from));
        params.emplace_back(SqlDate(range.to));
        // A year of a thousand MSNs is some 365,000 rows: the day comes as
        // its number, and the rows of one MSN follow each other.
        db::RowStream rows(conn,
                           QStringLiteral("select MSN, datediff(LogDate, ?), coalesce(sum(") + column
                               + QStringLiteral("),0) from `msnlogs` where ") + where
                               + QStringLiteral(" and LogDate between ? and ? group by MSN, LogDate"),
                           params);
        QByteArray msn;
        std::vector<std::int64_t> *perDay = nullptr;
        while (rows.Next()) {
            if (!perDay || rows.Bytes(0) != msn) {
                msn = rows.Bytes(0).toByteArray();
                perDay = &days[MsnKey(QString::fromUtf8(msn))];
                perDay->resize(size_t(length));
            }
            const qint64 day = rows.Bytes(1).toLongLong();
            if (day >= 0 && day < length)
                (*perDay)[size_t(day)] += rows.Bytes(2).toLongLong();
        }
    }
    return days;
}

std::map<QString, QString> CompanyNames(db::Connection &conn)
{
    conn.SelectDB(QStringLiteral("ardena_client"));
    // The first row of an MSN is the one the MSN's own query finds first:
    // the index keeps rows of one MSN in ID order.
    db::RowStream rows(conn, QStringLiteral("select MSN, CompanyName from `msn_data` order by ID"));
    std::map<QString, QString> names;
    while (rows.Next())
        names.emplace(MsnKey(rows.Value(0)), rows.Value(1));
    return names;
}

std::map<int, CustomerRow> CustomersWithMsns(db::Connection &conn)
{
    conn.SelectDB(QStringLiteral("ardena_client"));
    std::map<int, CustomerRow> customers;
    {
        db::RowStream rows(conn, QStringLiteral("select ID, DisplayName, CustomerNr from `customers`"));
        while (rows.Next())
            customers[rows.Value(0).toInt()] = {rows.Value(1), rows.Value(2), {}};
    }
    db::RowStream rows(conn, QStringLiteral("select CustomerID, MSN from `msn_data` order by ID"));
    while (rows.Next())
        customers[rows.Value(0).toInt()].msns << rows.Value(1);
    return customers;
}
