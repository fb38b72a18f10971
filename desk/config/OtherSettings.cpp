// OtherSettings: the six on/off options and the TAPI server host of the settings row.
#include "desk/config/OtherSettings.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "desk/config/SmtpSettings.h"

namespace {
const QString masterDatabase = QStringLiteral("ardena_master");
}

OtherSettings LoadOtherSettings(db::Connection &connection)
{
    connection.SelectDB(masterDatabase);
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `settings`"), connection);
    OtherSettings s;
    // As the readers take them: only 1 switches an option on.
    for (std::size_t i = 0; i < OtherSettingsColumns.size(); ++i)
        s.options[i] = rs.Fields(QLatin1String(OtherSettingsColumns[i])).Value().toInt() == 1;
    s.tapiServer = rs.Fields(QStringLiteral("TAPIServer")).Value();
    return s;
}

bool SaveOtherSettings(db::Connection &connection, const OtherSettings &settings)
{
    QStringList columns;
    db::Params values;
    for (std::size_t i = 0; i < OtherSettingsColumns.size(); ++i) {
        columns << QLatin1String(OtherSettingsColumns[i]);
        values.emplace_back(settings.options[i] ? 1 : 0);
    }
    columns << QStringLiteral("TAPIServer");
    values.emplace_back(settings.tapiServer);
    return UpdateSettingsRow(connection, columns, values, QStringLiteral("changed 'other settings'"));
}
