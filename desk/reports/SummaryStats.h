// SummaryStats: the summary's look-ups: sums over msnlogs, company names, customers and their MSNs.
#pragma once

#include "desk/reports/SummaryRange.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace db {
class Connection;
class Recordset;
} // namespace db

// The six sums of msnlogs over the matching rows, 0 when none match.
struct SummarySums {
    std::int64_t email = 0;
    std::int64_t sms = 0;
    std::int64_t fax = 0;
    std::int64_t print = 0;
    std::int64_t calls = 0;
    std::int64_t duration = 0;
};

// Sums of the rows of the MSNs (one or several) in the range, in ardena_user.
// No MSN at all gives six zeros without a query.
SummarySums QuerySums(db::Connection &conn, db::Recordset &rs, const QStringList &msns, const DateRange &range);

// CompanyName of the MSN's first msn_data row, "" when it has none.
QString CompanyNameOf(db::Connection &conn, db::Recordset &rs, const QString &msn);

struct CustomerRow {
    QString displayName;
    QString customerNr;
};
CustomerRow CustomerOf(db::Connection &conn, db::Recordset &rs, int customerId);
// The MSNs whose CustomerID is the customer's, in the server's order.
QStringList MsnsOfCustomer(db::Connection &conn, db::Recordset &rs, int customerId);
