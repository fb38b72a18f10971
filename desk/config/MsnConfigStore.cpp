// MsnConfigStore: creating, deleting and saving MSNs, each command in one transaction.
#include "desk/config/MsnConfigStore.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/Transaction.h"
#include "desk/core/GlobalLog.h"

namespace {

void updateData(db::Connection &connection, const QString &msn, const MsnSettings &s)
{
    QString sql = QStringLiteral("update `msn_data` set CompanyName=?, GreetingMsg=?, ImpInfo=?, Info=?, ");
    db::Params params{s.companyName, s.greetingMsg, s.impInfo, s.info};
    // Nothing chosen in the window: the stored value stays.
    if (s.customerId) {
        sql += QStringLiteral("CustomerID=?, ");
        params.emplace_back(*s.customerId);
    }
    if (s.stdLanguage) {
        sql += QStringLiteral("StdLanguage=?, StdYouveBeen=?, StdTheCaller=?, ");
        params.insert(params.end(), {*s.stdLanguage, s.stdYouveBeen, s.stdTheCaller});
    }
    sql += QStringLiteral("StdCallerInfos=? where MSN=?");
    params.insert(params.end(), {s.stdCallerInfos, msn});
    connection.Execute(sql, params);
}

void replaceRecipients(db::Connection &connection, const QString &msn, const MsnSettings &s)
{
    connection.Execute(QStringLiteral("delete from `msn_address` where MSN=?"), {msn});
    const QString insert = QStringLiteral(
        "insert into `msn_address` (MSN, MessageType, Address, Name, Selected) values (?, ?, ?, ?, ?)");
    for (int type = 0; type < MsnRecipientTypes; ++type)
        for (const MsnRecipient &r : s.recipients[type])
            connection.Execute(insert, {msn, type, r.address, r.name, r.selected ? 1 : 0});
    connection.Execute(QStringLiteral("insert into `msn_address` (MSN, MessageType, Selected) values (?, 3, ?)"),
        {msn, s.printByDefault ? 1 : 0});
}

void replaceButtons(db::Connection &connection, const QString &msn, const MsnSettings &s)
{
    connection.Execute(QStringLiteral("delete from `msn_button` where MSN=?"), {msn});
    const QString insert = QStringLiteral("insert into `msn_button` (MSN, ButtonNr, ButtonCaption, ButtonAction, "
                                          "ButtonLink, ButtonParameters, ButtonDirectory) values (?, ?, ?, ?, ?, ?, ?)");
    for (int nr = 0; nr < MsnButtonCount; ++nr) {
        const MsnButton &b = s.buttons[nr];
        connection.Execute(insert, {msn, nr, b.caption, b.action, b.link, b.parameters, b.directory});
    }
}

} // namespace

bool MsnExists(db::Connection &connection, const QString &msn)
{
    connection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `msn` where MSN=?"), connection, {msn});
    return !rs.Fields(QStringLiteral("MSN")).Value().isEmpty();
}

QString CreateMsn(db::Connection &connection, const QString &msn)
{
    db::Transaction transaction(connection);
    connection.SelectDB(QStringLiteral("ardena_master"));
    connection.Execute(QStringLiteral("insert into `msn` (MSN) values (?)"), {msn});
    connection.SelectDB(QStringLiteral("ardena_client"));
    // A data row left from an earlier life of the MSN is used again: a second
    // one would list the client twice everywhere.
    connection.Execute(QStringLiteral("insert into `msn_data` (MSN) select ? from dual where not exists "
                                      "(select * from `msn_data` where MSN=?)"),
        {msn, msn});
    db::Recordset rs;
    rs.Open(QStringLiteral("select CompanyName from `msn_data` where MSN=? order by ID limit 1"), connection, {msn});
    const QString companyName = rs.Fields(QStringLiteral("CompanyName")).Value();
    rs.Close();
    transaction.Commit();
    WriteGlobalLog(QStringLiteral("created MSN ") + msn, LogNotice, msn, QString());
    return companyName;
}

void DeleteMsn(db::Connection &connection, const QString &msn)
{
    db::Transaction transaction(connection);
    connection.SelectDB(QStringLiteral("ardena_master"));
    connection.Execute(QStringLiteral("delete from `msn` where MSN=?"), {msn});
    connection.SelectDB(QStringLiteral("ardena_client"));
    for (const char *table : {"msn_button", "msn_data", "msn_address"})
        connection.Execute(QStringLiteral("delete from `%1` where MSN=?").arg(QLatin1String(table)), {msn});
    transaction.Commit();
    WriteGlobalLog(QStringLiteral("deleted MSN ") + msn, LogNotice, msn, QString());
}

CustomerGroup LoadCustomerGroup(db::Connection &connection, const QString &msn)
{
    connection.SelectDB(QStringLiteral("ardena_client"));
    db::Recordset rs;
    // Data written by older versions may hold two rows of one MSN: the
    // first one's customer counts.
    rs.Open(QStringLiteral("SELECT * FROM `msn_data` where `CustomerID`=(SELECT `CustomerID` FROM `msn_data` WHERE "
                           "`MSN`=? LIMIT 1)"),
        connection, {msn});
    CustomerGroup group;
    group.unassigned = rs.Fields(QStringLiteral("CustomerID")).Value() == u"-1";
    for (; !rs.Eof(); rs.MoveNext())
        group.msns.push_back(rs.Fields(QStringLiteral("MSN")).Value());
    return group;
}

int SaveMsnSettings(db::Connection &connection, const std::vector<QString> &msns, const MsnSettings &settings,
    const QString &shownMsn, const std::optional<QString> &customerName)
{
    db::Transaction transaction(connection);
    connection.SelectDB(QStringLiteral("ardena_client"));
    if (settings.customerId) {
        // Held to the commit, so that a desk deleting the customer waits.
        db::Recordset rs;
        rs.Open(QStringLiteral("select ID from `customers` where ID=? lock in share mode"), connection,
            {*settings.customerId});
        if (rs.Eof())
            return CustomerGone;
    }
    int saved = 0;
    for (const QString &msn : msns) {
        // Locked until the commit, so that a desk deleting the MSN meanwhile
        // waits instead of leaving recipients and buttons of no MSN.
        db::Recordset rs;
        rs.Open(QStringLiteral("select ID from `msn_data` where MSN=? for update"), connection, {msn});
        if (rs.Eof())
            continue;
        rs.Close();
        updateData(connection, msn, settings);
        replaceRecipients(connection, msn, settings);
        replaceButtons(connection, msn, settings);
        ++saved;
    }
    transaction.Commit();
    if (saved > 0)
        WriteGlobalLog(customerName ? QStringLiteral("altered MSN settings for customer '") + *customerName
                                        + QLatin1Char('\'')
                                    : QStringLiteral("altered MSN ") + shownMsn,
            LogNotice, shownMsn, QString());
    return saved;
}
