// AnsiText: conversions between Qt texts and the system code page (Windows-1252) of the wire.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace AnsiText {

// Characters the code page lacks become "?".
std::string FromQString(const QString &text);
// Nothing when the code page lacks a character of the text: for values that
// must reach the server as they are or not at all.
std::optional<std::string> FromQStringExact(const QString &text);
QString ToQString(std::string_view text);

} // namespace AnsiText
