// SummaryExport: the five summary layouts, written line by line as they are made.
#pragma once

#include "desk/reports/SummaryRange.h"

#include <QByteArray>
#include <QByteArrayView>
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

// Where the summary goes while it is made.
class SummarySink {
public:
    virtual ~SummarySink() = default;
    // One line with its CR LF.
    virtual void Line(const QString &line) = 0;
    // The same line as UTF-8 bytes.
    virtual void Utf8Line(QByteArrayView line) { Line(QString::fromUtf8(line)); }
    // done of total (MSNs, customers, days or rows); false stops the summary.
    virtual bool Progress(qint64 done, qint64 total) = 0;
};

// Writes the summary: lines end in CR LF, fields are separated by a tab.
// False when the sink stopped it. A statement that fails ends the summary
// with its db::Error: what was written by then is no summary.
bool WriteSummary(db::Connection &conn, const SummaryRequest &request, SummarySink &sink);

// The whole summary as one text (for small ranges and tests); throws as WriteSummary.
QString SummaryText(db::Connection &conn, const SummaryRequest &request);

// The text in the Windows ANSI code page (Windows-1252).
QByteArray SummaryFileBytes(const QString &text);

// "Summary_yyyymmdd.txt".
QString SummaryFileName(const QDate &today);
