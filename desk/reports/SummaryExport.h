// SummaryExport: the text of the five summary layouts and its bytes for the output file.
#pragma once

#include "desk/reports/SummaryRange.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Connection;
class Recordset;
} // namespace db

// optSummarySettings: 0 short, 1 long, 2 day-by-day.
enum SummaryKind { SummaryShort = 0, SummaryLong, SummaryDaily };

struct SummaryRequest {
    int kind = SummaryShort;
    bool customers = false;      // tab "Customers" (short summary only)
    bool accumulate = false;     // one line per customer
    bool allCompanies = false;   // long summary over every MSN of msnlogs
    int dailyColumn = 0;         // 0 calls, 1 e-mails, 2 sms, 3 fax, 4 prints
    QStringList msns;            // ticked MSNs, list order
    std::vector<int> customerIds; // ticked customers, list order
    DateRange range;
    QLocale locale = QLocale::system(); // short date format of the day rows
};

// The summary as lines ending in CR LF, fields separated by a tab. A line
// whose queries fail is left out; the rest is still written.
QString SummaryText(db::Connection &conn, db::Recordset &rs, const SummaryRequest &request);

// The text in the Windows ANSI code page (Windows-1252).
QByteArray SummaryFileBytes(const QString &text);

// "Summary_yyyymmdd.txt".
QString SummaryFileName(const QDate &today);
