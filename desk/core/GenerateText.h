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

// GenerateText for a message text (never a recipient or subject). When the
// text, its optional parts resolved, is HTML, the values from the caller go
// in with "&", "<", ">" and '"' escaped, so that they read as typed and
// cannot add markup; header, footer and the other stored texts go in as
// they are, markup included.
QString GenerateMessageText(const QString &text, const TemplateValues &values);

// Only the optional-part step, for callers and tests that need it alone.
QString ResolveOptionalParts(const QString &text, const TemplateValues &values);
