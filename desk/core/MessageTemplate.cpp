// MessageTemplate: the recipient, subject and text templates of one language and message type.
#include "desk/core/MessageTemplate.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"

// After this call the connection stays switched to ardena_master, so a caller that needs another
// database must select it again.
MessageTemplate ReadMessageTemplate(db::Connection &connection, int messageType, int langId)
{
    connection.SelectDB(QStringLiteral("ardena_master"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from `message` where LangID=? and MessageType=?"), connection,
        {langId, messageType});
    // The three values are taken from the row the cursor stands on after Open, matched by column
    // name.
    return {rs.Fields(QStringLiteral("Recipient")).Value(), rs.Fields(QStringLiteral("Subject")).Value(),
        rs.Fields(QStringLiteral("Text")).Value()};
}

// Each of these three helpers runs its own query on the default connection. Reading all three
// columns this way costs three queries, where one ReadMessageTemplate call gives them all.
QString GetMessageRecipient(int messageType, int langId)
{
    return ReadMessageTemplate(db::Connection::Default(), messageType, langId).recipient;
}

QString GetMessageSubject(int messageType, int langId)
{
    return ReadMessageTemplate(db::Connection::Default(), messageType, langId).subject;
}

QString GetMessageText(int messageType, int langId)
{
    return ReadMessageTemplate(db::Connection::Default(), messageType, langId).text;
}
