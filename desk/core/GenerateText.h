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

// Only the optional-part step, for callers and tests that need it alone.
QString ResolveOptionalParts(const QString &text, const TemplateValues &values);
