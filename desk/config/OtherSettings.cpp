// OtherSettings: the six on/off options and the TAPI server host of the settings row.
#include "desk/config/OtherSettings.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "desk/config/SmtpSettings.h"

namespace {
const QString masterDatabase = QStringLiteral("ardena_master");
} // namespace

OtherSettings LoadOtherSettings(db::Connection &connection, RowTexts *stored)
{
    connection.SelectDB(masterDatabase);
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `settings`"), connection);
    if (stored)
        *stored = RowTextsOf(rs);
    OtherSettings s;
    // As the readers take them: only 1 switches an option on.
    for (std::size_t i = 0; i < OtherSettingsColumns.size(); ++i)
        s.options[i] = rs.Fields(QLatin1String(OtherSettingsColumns[i])).Value().toInt() == 1;
    s.tapiServer = rs.Fields(QStringLiteral("TAPIServer")).Value();
    return s;
}

namespace {

QStringList otherColumnValues(const OtherSettings &s)
{
    QStringList values;
    for (bool on : s.options)
        values << (on ? QStringLiteral("1") : QStringLiteral("0"));
    return values << s.tapiServer;
}

} // namespace

SaveResult SaveOtherSettings(db::Connection &connection, const OtherSettings &shown, const OtherSettings &edited,
                             const RowTexts &loaded, bool overwrite)
{
    static const QStringList columns = [] {
        QStringList list;
        for (const char *column : OtherSettingsColumns)
            list << QLatin1String(column);
        return list << QStringLiteral("TAPIServer");
    }();
    // The question names each part by its column.
    return SaveSettingsEdits(connection,
                             ColumnEdits(columns, columns, otherColumnValues(shown), otherColumnValues(edited), loaded),
                             overwrite, QStringLiteral("changed 'other settings'"));
}
