// ExpandStoredMessage: the stored templates of a message type expanded for one recipient of the call.
#pragma once

#include "desk/core/TemplateValues.h"

#include <QString>

// The three expanded templates of one type for one recipient, and whether
// the text goes out as HTML.
struct ExpandedMessage {
    QString recipient;
    QString subject;
    QString text;
    bool html = false;
};

// The stored templates of the type and language expanded for one recipient,
// with the call's values read afresh; what the call window's send uses. A
// printout (type 3) is never HTML.
ExpandedMessage ExpandStoredMessage(const CallInputs &call, int type, int langId, const QString &address,
    const QString &name);
