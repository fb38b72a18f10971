// HeaderFooter: the mail header and footer of the settings row, read and saved.
#include "desk/config/HeaderFooter.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "desk/config/SmtpSettings.h"

namespace {
// There is no WHERE or ORDER, so LoadHeaderFooter reads whichever row the server returns first.
const QString settingsQuery = QStringLiteral("select * from `settings`");
} // namespace

MailHeaderFooter LoadHeaderFooter(db::Connection &connection, RowTexts *stored)
{
    connection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    rs.Open(settingsQuery, connection);
    // stored is filled before the fields are read, so a caller gets the whole row to compare
    // against at save time.
    if (stored)
        *stored = RowTextsOf(rs);
    return {rs.Fields(QStringLiteral("MailHeader")).Value(), rs.Fields(QStringLiteral("MailFooter")).Value()};
}

SaveResult SaveHeaderFooter(db::Connection &connection, const MailHeaderFooter &shown, const MailHeaderFooter &edited,
                            const RowTexts &loaded, bool overwrite)
{
    // The column names, question names, shown values and edited values are matched by position;
    // the last argument is the text to log.
    return SaveSettingsEdits(connection,
                             ColumnEdits({QStringLiteral("MailHeader"), QStringLiteral("MailFooter")},
                                         {QStringLiteral("mail header"), QStringLiteral("mail footer")},
                                         {shown.header, shown.footer}, {edited.header, edited.footer}, loaded),
                             overwrite, QStringLiteral("changed header/footer"));
}
