// ChangeImpInfo: the important information (msn_data.ImpInfo) of one client, read and written by its MSN.
#include "desk/config/ChangeImpInfo.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "desk/core/GlobalLog.h"

namespace {
const QString clientDatabase = QStringLiteral("ardena_client");
}

QString LoadImpInfo(db::Connection &connection, const QString &msn)
{
    connection.SelectDB(clientDatabase);
    db::Recordset rs;
    rs.Open(QStringLiteral("select ImpInfo from `msn_data` where MSN=?"), connection, {msn});
    return rs.Fields(QStringLiteral("ImpInfo")).Value();
}

bool SaveImpInfo(db::Connection &connection, const QString &msn, const QString &impInfo)
{
    connection.SelectDB(clientDatabase);
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `msn_data` where MSN=?"), connection, {msn});
    if (rs.Eof())
        return false;
    // The row the call window showed: the first of the MSN, found by its ID.
    rs.Fields(QStringLiteral("ImpInfo")).SetValue(impInfo);
    rs.Update();
    rs.Close();
    WriteGlobalLog(QStringLiteral("changed 'important infos'"), LogNotice, msn, QString());
    return true;
}
