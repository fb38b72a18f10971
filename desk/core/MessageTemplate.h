// MessageTemplate: the recipient, subject and text templates of one language and message type.
#pragma once

#include <QString>

namespace db {
class Connection;
}

struct MessageTemplate {
    QString recipient;
    QString subject;
    QString text;
};

// The template row of `message` for the language and type; a missing row
// gives empty templates. Selects ardena_master on the connection.
MessageTemplate ReadMessageTemplate(db::Connection &connection, int messageType, int langId);

// One column each, on the desk's connection.
QString GetMessageRecipient(int messageType, int langId);
QString GetMessageSubject(int messageType, int langId);
QString GetMessageText(int messageType, int langId);
