// GUID text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", both ways.
#pragma once

#include "platform/com/ComTypes.h"

#include <QString>
#include <optional>

namespace com {

// Upper-case hexadecimal digits in braces, as the registry keys carry them.
QString guidToString(const GUID &guid);
// Accepts the text with or without braces, in either case; nothing on a malformed text.
std::optional<GUID> guidFromString(const QString &text);

} // namespace com
