// ExpandStoredMessage: reads the templates and the call's values, then expands them.
#include "desk/core/ExpandStoredMessage.h"

#include "desk/core/GenerateText.h"
#include "desk/core/MessageTemplate.h"
#include "desk/core/modDeklaration.h"
#include "platform/Clock.h"

#include <utility>

ExpandedMessage ExpandStoredMessage(const CallInputs &call, int type, int langId, const QString &address,
    const QString &name) {
    const MessageTemplate stored = ReadMessageTemplate(dbConnection, type, langId);
    const TemplateValues values
        = GatherTemplateValues(dbConnection, call, langId, address, name, Clock::current().now());
    // Paper renders no markup: a printout is plain text, its typed values as typed.
    MessageText text = type == 3 ? MessageText{GenerateText(stored.text, values), false}
                                 : GenerateMessageText(stored.text, values);
    return {GenerateText(stored.recipient, values), GenerateText(stored.subject, values), std::move(text.text),
        text.html};
}
