// SummaryStats: the summary's look-ups: sums over msnlogs, company names, customers and their MSNs.
#include "desk/reports/SummaryStats.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"

namespace {

std::int64_t number(const db::Recordset &rs, const char *name)
{
    return rs.Fields(QString::fromLatin1(name)).Value().toLongLong();
}

} // namespace

SummarySums QuerySums(db::Connection &conn, db::Recordset &rs, const QStringList &msns, const DateRange &range)
{
    SummarySums sums;
    if (msns.isEmpty())
        return sums;
    conn.SelectDB(QStringLiteral("ardena_user"));
    db::Params params;
    QStringList marks;
    for (const QString &msn : msns) {
        params.emplace_back(msn);
        marks << QStringLiteral("?");
    }
    params.emplace_back(SqlDate(range.from));
    params.emplace_back(SqlDate(range.to));
    const QString where = msns.size() == 1 ? QStringLiteral("MSN=?")
                                           : QStringLiteral("MSN in (") + marks.join(QStringLiteral(", ")) + ')';
    rs.Open(QStringLiteral("select coalesce(sum(eMail),0) as SumEmail,coalesce(sum(SMS),0) as SumSMS, "
                           "coalesce(sum(Fax),0) as SumFax, coalesce(sum(Print),0) as SumPrint, "
                           "coalesce(sum(Calls),0) as SumCalls, coalesce(sum(Duration),0) as SumDuration "
                           "from `msnlogs` where ")
                + where + QStringLiteral(" and LogDate between ? and ?"),
            conn, params);
    if (!rs.Eof())
        sums = {number(rs, "SumEmail"), number(rs, "SumSMS"),   number(rs, "SumFax"),
                number(rs, "SumPrint"), number(rs, "SumCalls"), number(rs, "SumDuration")};
    rs.Close();
    return sums;
}

QString CompanyNameOf(db::Connection &conn, db::Recordset &rs, const QString &msn)
{
    conn.SelectDB(QStringLiteral("ardena_client"));
    rs.Open(QStringLiteral("select CompanyName from `msn_data` where MSN=?"), conn, {msn});
    const QString name = rs.Fields(QStringLiteral("CompanyName")).Value();
    rs.Close();
    return name;
}

CustomerRow CustomerOf(db::Connection &conn, db::Recordset &rs, int customerId)
{
    conn.SelectDB(QStringLiteral("ardena_client"));
    rs.Open(QStringLiteral("select * from `customers` where ID=?"), conn, {customerId});
    CustomerRow row{rs.Fields(QStringLiteral("DisplayName")).Value(), rs.Fields(QStringLiteral("CustomerNr")).Value()};
    rs.Close();
    return row;
}

QStringList MsnsOfCustomer(db::Connection &conn, db::Recordset &rs, int customerId)
{
    conn.SelectDB(QStringLiteral("ardena_client"));
    rs.Open(QStringLiteral("select * from `msn_data` where CustomerID=?"), conn, {customerId});
    QStringList msns;
    for (; !rs.Eof(); rs.MoveNext())
        msns << rs.Fields(QStringLiteral("MSN")).Value();
    rs.Close();
    return msns;
}
