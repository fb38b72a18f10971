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

SaveResult SaveImpInfo(db::Connection &connection, const QString &msn, const QString &shown, const QString &impInfo,
                       const QString &loaded, bool overwrite)
{
    connection.SelectDB(clientDatabase);
    // The row the call window showed: the first of the MSN.
    const SaveResult result = SaveColumnEdits(connection, {QStringLiteral("msn_data"), QStringLiteral("MSN=?"), {msn}},
        {{QStringLiteral("ImpInfo"), QStringLiteral("important infos"), shown, impInfo, loaded}}, overwrite);
    if (result.wrote)
        WriteGlobalLog(QStringLiteral("changed 'important infos'"), LogNotice, msn, QString());
    return result;
}
