// HeaderFooter: the mail header and footer of the settings row, read and saved.
#include "desk/config/HeaderFooter.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "desk/core/GlobalLog.h"

namespace {
const QString settingsQuery = QStringLiteral("select * from `settings`");
} // namespace

MailHeaderFooter LoadHeaderFooter(db::Connection &connection)
{
    connection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    rs.Open(settingsQuery, connection);
    return {rs.Fields(QStringLiteral("MailHeader")).Value(), rs.Fields(QStringLiteral("MailFooter")).Value()};
}

bool SaveHeaderFooter(db::Connection &connection, const MailHeaderFooter &texts)
{
    connection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    rs.Open(settingsQuery, connection);
    if (rs.Eof())
        return false;
    rs.Fields(QStringLiteral("MailHeader")).SetValue(texts.header);
    rs.Fields(QStringLiteral("MailFooter")).SetValue(texts.footer);
    rs.Update();
    rs.Close();
    WriteGlobalLog(QStringLiteral("changed header/footer"), LogNotice, QString(), QString());
    return true;
}
