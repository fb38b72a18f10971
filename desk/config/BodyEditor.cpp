// BodyEditor: reading, comparing and saving the message templates of one language and message type.
#include "desk/config/BodyEditor.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "common/db/Transaction.h"
#include "desk/config/BodyEditorLanguages.h"
#include "desk/core/GlobalLog.h"

namespace {
const QString pairQuery = QStringLiteral("select * from `message` where LangID=? and MessageType=?");
} // namespace

MessageTemplate LoadBodyTemplate(db::Connection &connection, int langId, int type)
{
    return ReadMessageTemplate(connection, type, langId);
}

bool BodyTemplateChanged(const MessageTemplate &stored, const MessageTemplate &boxes)
{
    return stored.recipient != boxes.recipient || stored.subject != boxes.subject || stored.text != boxes.text;
}

MessageTemplate TemplateForBoxes(const MessageTemplate &stored, bool printInvolved)
{
    if (printInvolved)
        return {QString(), QString(), stored.text};
    return stored;
}

bool SaveBodyTemplate(db::Connection &connection, int langId, int type, const QString &languageName,
    const MessageTemplate &boxes)
{
    const bool print = type == kPrintType;
    {
        db::Transaction transaction(connection);
        // A template of a deleted language could never be reached.
        if (!LockEditorLanguage(connection, langId))
            return false;
        db::Recordset rs;
        rs.Open(pairQuery, connection, {langId, type});
        if (rs.Eof()) {
            rs.AddNew();
            rs.Fields(QStringLiteral("LangID")).SetValue(langId);
            rs.Fields(QStringLiteral("MessageType")).SetValue(type);
        }
        rs.Fields(QStringLiteral("Recipient")).SetValue(print ? QString() : boxes.recipient);
        rs.Fields(QStringLiteral("Subject")).SetValue(print ? QString() : boxes.subject);
        rs.Fields(QStringLiteral("Text")).SetValue(boxes.text);
        rs.Update();
        rs.Close();
        transaction.Commit();
    }
    WriteGlobalLog(QStringLiteral("changed body message for language '") + languageName + QStringLiteral("' (")
            + QString::number(langId) + QStringLiteral("), msgtype '") + QLatin1String(kMessageTypeNames.at(type))
            + QStringLiteral("'"),
        LogNotice, QString(), QString());
    return true;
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
    if (boxLength - selectionLength + insertionLength <= width)
        return QString();
    return QStringLiteral("This does not fit into the box, which holds at most ") + QString::number(width)
           + QStringLiteral(" characters.");
}

QString PairName(const QString &languageName, int type)
{
    return languageName + QStringLiteral(" / ") + QLatin1String(kMessageTypeNames.at(type));
}

QString CopyFromTooltip(const QString &chosen, const QString &loaded)
{
    return QStringLiteral("copy from '") + chosen + QStringLiteral("' to '") + loaded + QStringLiteral("'");
}
