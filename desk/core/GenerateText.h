// GenerateText: expands one message template with the values of one recipient.
#pragma once

#include "desk/core/TemplateValues.h"

#include <QString>

// Resolves the optional parts "<|...|>" first (a part goes, markers included,
// when one of its primary placeholders has an empty value; otherwise only the
// markers go), then replaces the placeholders key by key in their fixed order,
// the primary "%Key%" before the secondary "$Key$". No database, no clock: the
// values are gathered by the caller.
QString GenerateText(const QString &text, const TemplateValues &values);

// A message text and whether it goes out (and shows) as HTML.
struct MessageText {
    QString text;
    bool html = false;
};

// GenerateText for a message text (never a recipient or subject). The text is
// HTML when its expansion with the caller's values left empty (header, footer
// and the other stored texts included) begins with "<"; a value from the
// caller never decides it. When it is HTML, the typed values (the caller's
// and the initials) go in with "&", "<", ">" and '"' escaped and each line
// break preceded by "<br>", so that they read as typed and cannot add markup;
// header, footer and the other stored texts go in as they are, markup
// included.
MessageText GenerateMessageText(const QString &text, const TemplateValues &values);

// Only the optional-part step, for callers and tests that need it alone.
QString ResolveOptionalParts(const QString &text, const TemplateValues &values);
