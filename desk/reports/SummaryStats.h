// SummaryStats: the summary's look-ups, one query each: sums per MSN and per day, company names, customers.
#pragma once

#include "desk/reports/SummaryRange.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

namespace db {
class Connection;
} // namespace db

// The server compares MSNs without regard to case or trailing blanks
// (latin1_swedish_ci): MSNs with the same key are one MSN to it.
QString MsnKey(const QString &msn);

// The six sums of msnlogs over the matching rows, 0 when none match.
struct SummarySums {
    std::int64_t email = 0;
    std::int64_t sms = 0;
    std::int64_t fax = 0;
    std::int64_t print = 0;
    std::int64_t calls = 0;
    std::int64_t duration = 0;
};

// Sums of the rows of each MSN in the range, in ardena_user, by MsnKey; an
// MSN without rows has no entry. No MSN at all asks nothing.
std::map<QString, SummarySums> QuerySumsByMsn(db::Connection &conn, const QStringList &msns, const DateRange &range);

// The sums of several MSNs together: each MSN counts once, however often it is listed.
SummarySums TotalOf(const std::map<QString, SummarySums> &sums, const QStringList &msns);

// One column of msnlogs ("Calls", "eMail", ...) summed per MSN and day: by
// MsnKey, then the day's offset from the range's first day.
using DailySums = std::map<QString, std::vector<std::int64_t>>;
DailySums QueryDailySums(db::Connection &conn, const QStringList &msns, const DateRange &range, const QString &column);

// CompanyName of each MSN's first msn_data row, by MsnKey.
std::map<QString, QString> CompanyNames(db::Connection &conn);

struct CustomerRow {
    QString displayName;
    QString customerNr;
    QStringList msns; // of its msn_data rows, in the server's order
};
// Every customer by ID, with its MSNs.
std::map<int, CustomerRow> CustomersWithMsns(db::Connection &conn);
