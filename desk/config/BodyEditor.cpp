// BodyEditor: reading, comparing and saving the message templates of one language and message type.
#include "desk/config/BodyEditor.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/Transaction.h"
#include "desk/config/BodyEditorLanguages.h"
#include "desk/core/GlobalLog.h"

namespace {
// Both parameters bind in the order LangID, MessageType. SaveBodyTemplate appends its own limit
// and lock clause to this query.
const QString pairQuery = QStringLiteral("select * from `message` where LangID=? and MessageType=?");
} // namespace

MessageTemplate LoadBodyTemplate(db::Connection &connection, int langId, int type)
{
    // ReadMessageTemplate takes the type before the language, the reverse of this function's
    // order.
    return ReadMessageTemplate(connection, type, langId);
}

bool BodyTemplateChanged(const MessageTemplate &stored, const MessageTemplate &boxes)
{
    // Exact comparison, so a change in spaces or line breaks alone counts as a change.
    return stored.recipient != boxes.recipient || stored.subject != boxes.subject || stored.text != boxes.text;
}

MessageTemplate TemplateForBoxes(const MessageTemplate &stored, bool printInvolved)
{
    // For example, a stored To of "x" is not shown for Print: the boxes get an empty To and
    // Subject and the stored text.
    if (printInvolved)
        return {QString(), QString(), stored.text};
    return stored;
}

SaveResult SaveBodyTemplate(db::Connection &connection, int langId, int type, const QString &languageName,
    const MessageTemplate &shown, const MessageTemplate &edited, const MessageTemplate &loaded, bool overwrite,
    MessageTemplate *stored)
{
    const bool print = type == kPrintType;
    // Print has no To and Subject: stored ones go, as changes of the user's.
    const MessageTemplate from = print ? MessageTemplate{loaded.recipient, loaded.subject, shown.text} : shown;
    // For Print, from keeps the loaded To and Subject while to empties them. Any non-empty stored
    // value therefore differs and is written empty.
    const MessageTemplate to = print ? MessageTemplate{QString(), QString(), edited.text} : edited;
    SaveResult saved;
    {
        db::Transaction transaction(connection);
        // A template of a deleted language could never be reached.
        if (!LockEditorLanguage(connection, langId))
            return {SaveOutcome::Gone, {}, false, {}};
        db::Recordset rs;
        // "for update" locks the row read, so no other transaction changes it between this
        // comparison and the write. "limit 1" reads the same first row the load reads.
        rs.Open(pairQuery + QStringLiteral(" limit 1 for update"), connection, {langId, type});
        const bool exists = !rs.Eof();
        MessageTemplate now{rs.Fields(QStringLiteral("Recipient")).Value(), rs.Fields(QStringLiteral("Subject")).Value(),
            rs.Fields(QStringLiteral("Text")).Value()};
        rs.Close();
        // Pointers to members let one loop treat To, Subject and Text alike. Each entry holds the
        // SQL column, the name EditCheck reports and the member read and written in each template.
        const struct {
            const char *column;
            const char *name;
            QString MessageTemplate::*member;
        } parts[] = {{"Recipient", "To", &MessageTemplate::recipient}, {"Subject", "subject", &MessageTemplate::subject},
            {"Text", "text", &MessageTemplate::text}};
        EditCheck check(overwrite);
        // What the next save compares with: the parts written as stored, the
        // rest as loaded (the user has not seen another desk's change of them).
        MessageTemplate kept;
        QStringList assignments;
        db::Params values;
        for (const auto &part : parts) {
            // EditCheck decides per part, from shown, edited, loaded and current values, whether
            // to write it. A part not written keeps its loaded value in kept.
            if (!check.write(QLatin1String(part.name), from.*part.member, to.*part.member, loaded.*part.member,
                    now.*part.member)) {
                kept.*part.member = loaded.*part.member;
                continue;
            }
            assignments << QLatin1String(part.column) + QStringLiteral("=?");
            values.emplace_back(to.*part.member);
            // now takes the new value, so an insert below stores the new texts for written parts
            // and the current ones for the rest.
            now.*part.member = to.*part.member;
            kept.*part.member = to.*part.member;
        }
        // This is checked only after every part has been compared. A conflict on any part returns
        // Changed, and none of the parts is written.
        if (check.meetsOtherChange())
            return check.changed();
        // For example, only Subject edited on an existing row runs "update `message` set Subject=?
        // where LangID=? and MessageType=? limit 1" with values {subject, langId, type}.
        if (!assignments.isEmpty() && exists) {
            values.insert(values.end(), {langId, type});
            connection.Execute(QStringLiteral("update `message` set ") + assignments.join(QStringLiteral(", "))
                    + QStringLiteral(" where LangID=? and MessageType=? limit 1"),
                values);
        } else if (!assignments.isEmpty()) {
            connection.Execute(QStringLiteral("insert into `message` (LangID, MessageType, Recipient, Subject, Text) "
                                              "values (?, ?, ?, ?, ?)"),
                {langId, type, now.recipient, now.subject, now.text});
        }
        transaction.Commit();
        saved.wrote = !assignments.isEmpty();
        if (stored)
            *stored = kept;
    }
    // The log is written after the transaction's scope has ended, and only when some part was
    // written.
    if (saved.wrote)
        WriteGlobalLog(QStringLiteral("changed body message for language '") + languageName + QStringLiteral("' (")
                + QString::number(langId) + QStringLiteral("), msgtype '") + QLatin1String(kMessageTypeNames.at(type))
                + QStringLiteral("'"),
            LogNotice, QString(), QString());
    return saved;
}

QString TextTooLongMessage(const QString &name, const QString &text)
{
    // The text already has its line breaks as CR LF, as stored.
    if (text.size() <= kTextWidth)
        return QString();
    return QStringLiteral("The ") + name + QStringLiteral(" is too long to be saved: it may be at most ")
           + QString::number(kTextWidth) + QStringLiteral(" characters long, a line break counting as two; it now has ")
           + QString::number(text.size()) + QStringLiteral(".");
}

QString TemplateTooLongMessage(const MessageTemplate &boxes)
{
    return TextTooLongMessage(QStringLiteral("message text"), boxes.text);
}

QString InsertionTooLongMessage(int boxLength, int selectionLength, int insertionLength, int width)
{
    // For example, a box of 995 characters with 10 selected and 20 to insert, width 1000: 995 − 10
    // + 20 = 1005 > 1000, so the message is returned.
    if (boxLength - selectionLength + insertionLength <= width)
        return QString();
    return QStringLiteral("This does not fit into the box, which holds at most ") + QString::number(width)
           + QStringLiteral(" characters.");
}

QString PairName(const QString &languageName, int type)
{
    // at() throws std::out_of_range for a type outside 0 to 3.
    return languageName + QStringLiteral(" / ") + QLatin1String(kMessageTypeNames.at(type));
}

QString CopyFromTooltip(const QString &chosen, const QString &loaded)
{
    return QStringLiteral("copy from '") + chosen + QStringLiteral("' to '") + loaded + QStringLiteral("'");
}
