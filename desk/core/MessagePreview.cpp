// MessagePreview: the four message types expanded with sample recipients for the message view.
#include "desk/core/MessagePreview.h"

#include "desk/core/GenerateText.h"
#include "desk/core/MessageTemplate.h"

#include <utility>

// Types 0, 1 and 2 get a sample address, and any other number gets the Print placeholder.
QString PreviewAddress(int messageType)
{
    switch (messageType) {
    case 0:
        return QStringLiteral("(E-Mail address)");
    case 1:
        return QStringLiteral("(SMS address/number)");
    case 2:
        return QStringLiteral("(Fax address/number)");
    default:
        return QStringLiteral("(Print)");
    }
}

QString PreviewName(int messageType)
{
    // Type 3 and above get an empty name.
    return messageType < 3 ? QStringLiteral("(Recipient name)") : QString();
}

std::array<PreviewMessage, 4> BuildPreviewMessages(
    db::Connection &connection, const CallInputs &inputs, int langId, const QDateTime &now)
{
    // The stored texts are the same for every type; only the recipient differs.
    const StoredTemplateTexts stored = ReadStoredTemplateTexts(connection, inputs, langId);
    std::array<PreviewMessage, 4> out;
    // Each type reads its own template row, but all of them share the stored texts read once
    // above.
    for (int type = 0; type < 4; ++type) {
        const MessageTemplate templ = ReadMessageTemplate(connection, type, langId);
        const TemplateValues values
            = MakeTemplateValues(inputs, stored, now, PreviewAddress(type), PreviewName(type));
        // Type 3 keeps an empty recipient and subject, because a printout has neither.
        if (type < 3) {
            out[type].recipient = GenerateText(templ.recipient, values);
            out[type].subject = GenerateText(templ.subject, values);
        }
        // GenerateMessageText decides the HTML flag, so the preview marks a message as HTML
        // exactly when the send would.
        MessageText text = GenerateMessageText(templ.text, values);
        out[type].text = std::move(text.text);
        out[type].html = text.html;
    }
    return out;
}
