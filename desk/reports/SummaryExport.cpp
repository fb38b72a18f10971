// SummaryExport: the five summary layouts, written line by line as they are made.
#include "desk/reports/SummaryExport.h"

#include "common/db/Connection.h"
#include "common/db/RowStream.h"
#include "desk/reports/SummaryStats.h"

#include <QStringEncoder>

namespace {

const QString tab = QStringLiteral("\t");
const QString crlf = QStringLiteral("\r\n");

// A sum as a number with the blank of its sign position.
QString sumText(std::int64_t value)
{
    // A non-negative sum gets a leading blank where the minus sign would stand, e.g. 5 gives " 5"
    // and -5 gives "-5".
    return (value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value);
}

QString sumsFields(const SummarySums &s)
{
    // The field order matches the headers: calls, duration, e-mails, SMS, fax, print.
    return sumText(s.calls) + tab + sumText(s.duration) + tab + sumText(s.email) + tab + sumText(s.sms) + tab
           + sumText(s.fax) + tab + sumText(s.print);
}

// A missing key yields the default-made value (or `none`), so an MSN without logs or a name still
// gets its line.
template <typename Map> auto valueOr(const Map &map, const typename Map::key_type &key,
                                     const typename Map::mapped_type &none = {})
{
    const auto found = map.find(key);
    return found == map.end() ? none : found->second;
}

bool shortPerMsn(db::Connection &conn, const SummaryRequest &r, SummarySink &out)
{
    out.Line(QStringLiteral("Company\tMSN\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint") + crlf);
    // Sums and names are keyed by MsnKey(msn), not by the raw text, and lines follow the ticked
    // list's order.
    const auto sums = QuerySumsByMsn(conn, r.msns, r.range);
    const auto names = CompanyNames(conn);
    for (qsizetype i = 0; i < r.msns.size(); ++i) {
        const QString &msn = r.msns[i];
        out.Line(valueOr(names, MsnKey(msn)) + tab + msn + tab + sumsFields(valueOr(sums, MsnKey(msn))) + crlf);
        // Progress counts MSNs; a false return stops the summary with the lines written so far.
        if (!out.Progress(i + 1, r.msns.size()))
            return false;
    }
    return true;
}

bool shortPerCustomer(db::Connection &conn, const SummaryRequest &r, SummarySink &out)
{
    out.Line(r.accumulate
                 ? QStringLiteral("Customer\tCustomer Number\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint") + crlf
                 : QStringLiteral("Customer\tCustomer Number\tCompany\tMSN\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\t"
                                  "Print")
                       + crlf);
    const auto customers = CustomersWithMsns(conn);
    QStringList msns;
    // An ID missing from the customer table contributes no MSNs.
    for (const int id : r.customerIds)
        msns << valueOr(customers, id).msns;
    const auto sums = QuerySumsByMsn(conn, msns, r.range);
    // Company names are only read when each MSN gets its own line.
    const auto names = r.accumulate ? std::map<QString, QString>{} : CompanyNames(conn);
    for (size_t i = 0; i < r.customerIds.size(); ++i) {
        const CustomerRow customer = valueOr(customers, r.customerIds[i]);
        const QString who = customer.displayName + tab + customer.customerNr + tab;
        // When accumulating, each customer gets one line summed over all of its MSNs. Otherwise
        // each MSN gets a line, so a customer without MSNs writes nothing.
        if (r.accumulate)
            out.Line(who + sumsFields(TotalOf(sums, customer.msns)) + crlf);
        else
            for (const QString &msn : customer.msns)
                out.Line(who + valueOr(names, MsnKey(msn)) + tab + msn + tab
                         + sumsFields(valueOr(sums, MsnKey(msn))) + crlf);
        if (!out.Progress(qint64(i) + 1, qint64(r.customerIds.size())))
            return false;
    }
    return true;
}

bool longSummary(db::Connection &conn, const SummaryRequest &r, SummarySink &out)
{
    static const QStringList columns{"MSN", "LogDate", "LogTime", "Calls", "eMail", "SMS",
                                     "Fax", "Print", "Duration", "UserInitials", "UserName", "ComputerName"};
    out.Line(columns.join(tab) + crlf);
    QString where = QStringLiteral(" from `msnlogs` where LogDate between ? and ?");
    db::Params params{SqlDate(r.range.from), SqlDate(r.range.to)};
    // Over every company, no MSN filter is added; otherwise one "MSN=?" per ticked MSN, joined
    // with "or", with its parameter bound after the two dates.
    if (!r.allCompanies) {
        QStringList terms;
        for (const QString &msn : r.msns) {
            terms << QStringLiteral("MSN=?");
            params.emplace_back(msn);
        }
        where += QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + ')';
    }
    conn.SelectDB(QStringLiteral("ardena_user"));
    qint64 total = 0;
    {
        // The block ends the count stream before the row stream is opened on the same connection;
        // the count only feeds progress.
        db::RowStream count(conn, QStringLiteral("select count(*)") + where, params);
        if (count.Next())
            total = count.Value(0).toLongLong();
    }
    db::RowStream rows(conn, QStringLiteral("select *") + where, params);
    std::vector<int> at;
    // Column positions are looked up by name once, so each row is assembled in the header's order
    // regardless of the table's order.
    for (const QString &column : columns)
        at.push_back(rows.Column(column));
    // Each row goes out as the bytes it came in: no text of its own.
    QByteArray line;
    qint64 done = 0;
    while (rows.Next()) {
        line.clear();
        for (size_t i = 0; i < at.size(); ++i) {
            if (i)
                line += '\t';
            line += rows.Bytes(at[i]);
        }
        line += "\r\n";
        out.Utf8Line(line);
        // Rows added after the count can exceed it; max keeps done no greater than total, e.g. a
        // count of 100 gives 101 of 101 for the 101st row.
        if (!out.Progress(++done, std::max(total, done)))
            return false;
    }
    return true;
}

bool dailyListing(db::Connection &conn, const SummaryRequest &r, SummarySink &out)
{
    static const QString columns[] = {"Calls", "eMail", "SMS", "Fax", "Print"};
    // A dailyColumn outside 0 to 4 falls back to Calls, e.g. 7 gives "Calls".
    const QString column = columns[r.dailyColumn >= 0 && r.dailyColumn < 5 ? r.dailyColumn : 0];
    const std::map<QString, QString> names = CompanyNames(conn);
    QString header;
    for (const QString &msn : r.msns)
        header += tab + valueOr(names, MsnKey(msn)) + QStringLiteral(" [") + msn + ']';
    out.Line(header + crlf);

    const DailySums perDay = QueryDailySums(conn, r.msns, r.range, column);
    // Days are counted inclusively, e.g. the 1st to the 10th gives 10; an invalid start or an end
    // before the start gives none.
    const qint64 days = r.range.from.isValid() ? std::max<qint64>(0, r.range.from.daysTo(r.range.to) + 1) : 0;
    std::vector<const std::vector<std::int64_t> *> columnsOf;
    std::vector<std::int64_t> totals(size_t(r.msns.size()), 0);
    for (const QString &msn : r.msns) {
        const auto found = perDay.find(MsnKey(msn));
        // An MSN without daily sums gets a null pointer, and its cells read 0.
        columnsOf.push_back(found == perDay.end() ? nullptr : &found->second);
    }
    for (qint64 d = 0; d < days; ++d) {
        QString line = r.locale.toString(r.range.from.addDays(d), QLocale::ShortFormat);
        for (size_t i = 0; i < columnsOf.size(); ++i) {
            const std::int64_t value = columnsOf[i] ? (*columnsOf[i])[size_t(d)] : 0;
            // The running totals feed the closing "Sum" line.
            totals[i] += value;
            line += tab + QString::number(value);
        }
        out.Line(line + crlf);
        // Progress counts days; stopping here also skips the Sum line.
        if (!out.Progress(d + 1, days))
            return false;
    }
    QString sum = QStringLiteral("Sum");
    for (const std::int64_t total : totals)
        sum += tab + QString::number(total);
    out.Line(sum + crlf);
    return true;
}

// Collects the whole summary in memory and never stops it.
class TextSink : public SummarySink {
public:
    void Line(const QString &line) override { text += line; }
    void Utf8Line(QByteArrayView line) override { text += QString::fromUtf8(line); }
    bool Progress(qint64, qint64) override { return true; }
    QString text;
};

} // namespace

bool WriteSummary(db::Connection &conn, const SummaryRequest &request, SummarySink &sink)
{
    // A year of msnlogs takes the server longer than a desk's statement.
    db::ScopedStatementLimit longer(conn, db::Connection::LongStatementLimitMs);
    // A customer summary is only made for the short kind; any kind that is neither short nor long
    // produces the daily listing.
    if (request.kind == SummaryShort && !request.customers)
        return shortPerMsn(conn, request, sink);
    if (request.kind == SummaryShort)
        return shortPerCustomer(conn, request, sink);
    if (request.kind == SummaryLong)
        return longSummary(conn, request, sink);
    return dailyListing(conn, request, sink);
}

QString SummaryText(db::Connection &conn, const SummaryRequest &request)
{
    TextSink sink;
    // The result is not needed, because a TextSink never stops the summary.
    WriteSummary(conn, request, sink);
    return sink.text;
}

QByteArray SummaryFileBytes(const QString &text)
{
    // The summary file is written in the Windows ANSI code page rather than UTF-8.
    QStringEncoder encode("windows-1252");
    return encode(text);
}

QString SummaryFileName(const QDate &today)
{
    // E.g. "Summary_" followed by the four-digit year, two-digit month and two-digit day, then
    // ".txt".
    return QStringLiteral("Summary_") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
}
