// SummaryExport: the text of the five summary layouts and its bytes for the output file.
#include "desk/reports/SummaryExport.h"

#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "desk/reports/SummaryStats.h"

#include <QStringEncoder>

#include <map>

namespace {

const QString tab = QStringLiteral("\t");
const QString crlf = QStringLiteral("\r\n");

// A sum as a number with the blank of its sign position.
QString sumText(std::int64_t value)
{
    return (value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value);
}

QString sumsFields(const SummarySums &s)
{
    return sumText(s.calls) + tab + sumText(s.duration) + tab + sumText(s.email) + tab + sumText(s.sms) + tab
           + sumText(s.fax) + tab + sumText(s.print);
}

// Runs one step; a failing query leaves its line out and the rest goes on.
template <typename Step> void step(Step &&run)
{
    try {
        run();
    } catch (const db::Error &) {
    }
}

void shortPerMsn(db::Connection &conn, db::Recordset &rs, const SummaryRequest &r, QString &out)
{
    out += QStringLiteral("Company\tMSN\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint") + crlf;
    for (const QString &msn : r.msns)
        step([&] {
            const SummarySums sums = QuerySums(conn, rs, {msn}, r.range);
            out += CompanyNameOf(conn, rs, msn) + tab + msn + tab + sumsFields(sums) + crlf;
        });
}

void shortPerCustomerMsn(db::Connection &conn, db::Recordset &rs, const SummaryRequest &r, QString &out)
{
    out += QStringLiteral("Customer\tCustomer Number\tCompany\tMSN\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint")
           + crlf;
    for (const int id : r.customerIds)
        step([&] {
            const CustomerRow customer = CustomerOf(conn, rs, id);
            for (const QString &msn : MsnsOfCustomer(conn, rs, id))
                step([&] {
                    const SummarySums sums = QuerySums(conn, rs, {msn}, r.range);
                    out += customer.displayName + tab + customer.customerNr + tab + CompanyNameOf(conn, rs, msn) + tab
                           + msn + tab + sumsFields(sums) + crlf;
                });
        });
}

void shortPerCustomer(db::Connection &conn, db::Recordset &rs, const SummaryRequest &r, QString &out)
{
    out += QStringLiteral("Customer\tCustomer Number\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint") + crlf;
    for (const int id : r.customerIds)
        step([&] {
            const CustomerRow customer = CustomerOf(conn, rs, id);
            const SummarySums sums = QuerySums(conn, rs, MsnsOfCustomer(conn, rs, id), r.range);
            out += customer.displayName + tab + customer.customerNr + tab + sumsFields(sums) + crlf;
        });
}

void longSummary(db::Connection &conn, db::Recordset &rs, const SummaryRequest &r, QString &out)
{
    static const QStringList columns{"MSN", "LogDate", "LogTime", "Calls", "eMail", "SMS",
                                     "Fax", "Print", "Duration", "UserInitials", "UserName", "ComputerName"};
    out += columns.join(tab) + crlf;
    step([&] {
        QString sql = QStringLiteral("select * from `msnlogs` where LogDate between ? and ?");
        db::Params params{SqlDate(r.range.from), SqlDate(r.range.to)};
        if (!r.allCompanies) {
            QStringList terms;
            for (const QString &msn : r.msns) {
                terms << QStringLiteral("MSN=?");
                params.emplace_back(msn);
            }
            sql += QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + ')';
        }
        conn.SelectDB(QStringLiteral("ardena_user"));
        rs.Open(sql, conn, params);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList fields;
            for (const QString &column : columns)
                fields << rs.Fields(column).Value();
            out += fields.join(tab) + crlf;
        }
        rs.Close();
    });
}

// One grouped query per MSN gives every day of the range at once; days
// without rows count 0.
void dailyListing(db::Connection &conn, db::Recordset &rs, const SummaryRequest &r, QString &out)
{
    static const QString columns[] = {"Calls", "eMail", "SMS", "Fax", "Print"};
    const QString column = columns[r.dailyColumn >= 0 && r.dailyColumn < 5 ? r.dailyColumn : 0];
    for (const QString &msn : r.msns) {
        QString name;
        step([&] { name = CompanyNameOf(conn, rs, msn); });
        out += tab + name + QStringLiteral(" [") + msn + ']';
    }
    out += crlf;

    std::vector<std::map<QDate, QString>> perDay(size_t(r.msns.size()));
    std::vector<std::int64_t> totals(size_t(r.msns.size()), 0);
    for (qsizetype i = 0; i < r.msns.size(); ++i)
        step([&] {
            conn.SelectDB(QStringLiteral("ardena_user"));
            rs.Open(QStringLiteral("select LogDate, coalesce(sum(") + column
                        + QStringLiteral("),0) as Data from `msnlogs` where MSN=? and LogDate between ? and ? "
                                         "group by LogDate"),
                    conn, {r.msns[i], SqlDate(r.range.from), SqlDate(r.range.to)});
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString data = rs.Fields(QStringLiteral("Data")).Value();
                perDay[size_t(i)][QDate::fromString(rs.Fields(QStringLiteral("LogDate")).Value(), Qt::ISODate)] = data;
                totals[size_t(i)] += data.toLongLong();
            }
            rs.Close();
        });
    for (QDate day = r.range.from; day.isValid() && day <= r.range.to; day = day.addDays(1)) {
        out += r.locale.toString(day, QLocale::ShortFormat);
        for (const auto &days : perDay) {
            const auto found = days.find(day);
            out += tab + (found == days.end() ? QStringLiteral("0") : found->second);
        }
        out += crlf;
    }
    out += QStringLiteral("Sum");
    for (const std::int64_t total : totals)
        out += tab + QString::number(total);
    out += crlf;
}

} // namespace

QString SummaryText(db::Connection &conn, db::Recordset &rs, const SummaryRequest &request)
{
    QString out;
    if (request.kind == SummaryShort && !request.customers)
        shortPerMsn(conn, rs, request, out);
    else if (request.kind == SummaryShort && !request.accumulate)
        shortPerCustomerMsn(conn, rs, request, out);
    else if (request.kind == SummaryShort)
        shortPerCustomer(conn, rs, request, out);
    else if (request.kind == SummaryLong)
        longSummary(conn, rs, request, out);
    else
        dailyListing(conn, rs, request, out);
    return out;
}

QByteArray SummaryFileBytes(const QString &text)
{
    QStringEncoder encode("windows-1252");
    return encode(text);
}

QString SummaryFileName(const QDate &today)
{
    return QStringLiteral("Summary_") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
}
