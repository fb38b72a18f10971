// ChangeImpInfo: the important information (msn_data.ImpInfo) of one client, read and written by its MSN.
#include "desk/config/ChangeImpInfo.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/Transaction.h"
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

ImpInfoSave SaveImpInfo(db::Connection &connection, const QString &msn, const QString &impInfo,
                        const std::optional<QString> &loaded)
{
    connection.SelectDB(clientDatabase);
    {
        // The row stays locked from the comparison to the write.
        db::Transaction transaction(connection);
        db::Recordset rs;
        rs.Open(QStringLiteral("select * from `msn_data` where MSN=? for update"), connection, {msn});
        if (rs.Eof())
            return ImpInfoSave::Gone;
        if (loaded && rs.Fields(QStringLiteral("ImpInfo")).Value() != *loaded)
            return ImpInfoSave::Changed;
        // The row the call window showed: the first of the MSN, found by its ID.
        rs.Fields(QStringLiteral("ImpInfo")).SetValue(impInfo);
        rs.Update();
        rs.Close();
        transaction.Commit();
    }
    WriteGlobalLog(QStringLiteral("changed 'important infos'"), LogNotice, msn, QString());
    return ImpInfoSave::Saved;
}
