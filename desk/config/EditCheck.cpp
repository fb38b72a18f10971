// EditCheck: what a configuration save writes (what the user changed) and where it meets another desk's change.
#include "desk/config/EditCheck.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/Transaction.h"

QString OverwriteQuestion(const QString &what, const QStringList &parts)
{
    // Example: what "customer details" with parts {"name", "notes"} gives "The customer details
    // (name, notes) have been changed by someone else since this window opened. …".
    QString text = QStringLiteral("The ") + what;
    if (!parts.isEmpty())
        text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text + QStringLiteral(" have been changed by someone else since this window opened. Do you want to "
                                 "overwrite them?");
}

SaveResult SaveColumnEdits(db::Connection &connection, const RowRef &row, const std::vector<ColumnEdit> &edits,
                           bool overwrite)
{
    // An empty condition adds no WHERE clause, so together with "limit 1" the select and the
    // update both reach the table's first row.
    const QString where = row.where.isEmpty() ? QString() : QStringLiteral(" where ") + row.where;
    // The transaction spans the locking select through the update, so no other desk can change the
    // row between the comparison and the write.
    db::Transaction transaction(connection);
    db::Recordset rs;
    // Locked from the comparison to the write.
    rs.Open(QStringLiteral("select * from `") + row.table + QLatin1Char('`') + where
                + QStringLiteral(" limit 1 for update"),
            connection, row.params);
    // Gone returns before Commit and before anything has been executed apart from the select.
    if (rs.Eof())
        return {SaveOutcome::Gone, {}, false, {}};
    EditCheck check(overwrite);
    SaveResult saved;
    // Starts from every column as it is now stored; the loop below then overrides each edited
    // column with either its loaded or its edited value.
    saved.stored = RowTextsOf(rs);
    QStringList assignments;
    db::Params values;
    // Example: loaded "A", now "B", shown = edited = "A": the column is not written and stored
    // keeps "A", so if the user later changes it to "C", now "B" differs from "A" and the question
    // is asked.
    for (const ColumnEdit &e : edits) {
        if (!check.write(e.name, e.shown, e.edited, e.loaded, rs.Fields(e.column).Value())) {
            // The user has not seen another desk's change of this column yet.
            saved.stored.insert(e.column, e.loaded);
            continue;
        }
        assignments << QLatin1Char('`') + e.column + QStringLiteral("`=?");
        values.emplace_back(e.edited);
        saved.stored.insert(e.column, e.edited);
    }
    rs.Close();
    // When any part meets another desk's change, the result is returned before the update runs, so
    // nothing is written for any column.
    if (check.meetsOtherChange())
        return check.changed();
    if (!assignments.isEmpty()) {
        // The WHERE parameters go after the SET values because their placeholders come later in
        // the statement.
        values.insert(values.end(), row.params.begin(), row.params.end());
        connection.Execute(QStringLiteral("update `") + row.table + QStringLiteral("` set ")
                               + assignments.join(QStringLiteral(", ")) + where + QStringLiteral(" limit 1"),
                           values);
        // wrote is set only when an update ran; with no changed column the transaction is still
        // committed and the outcome is Saved with wrote false.
        saved.wrote = true;
    }
    transaction.Commit();
    return saved;
}

RowTexts RowTextsOf(const db::Recordset &rs)
{
    RowTexts texts;
    if (rs.Eof())
        return texts;
    // Every field of the current row is taken as text, keyed by its column name.
    for (const QString &column : rs.FieldNames())
        texts.insert(column, rs.Fields(column).Value());
    return texts;
}

std::vector<ColumnEdit> ColumnEdits(const QStringList &columns, const QStringList &names, const QStringList &shown,
                                    const QStringList &edited, const RowTexts &loaded)
{
    std::vector<ColumnEdit> edits;
    for (qsizetype i = 0; i < columns.size(); ++i)
        edits.push_back({columns[i], names.value(i), shown.value(i), edited.value(i), loaded.value(columns[i])});
    return edits;
}
