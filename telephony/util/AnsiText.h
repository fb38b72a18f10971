// AnsiText: conversions between Qt texts and the system code page (Windows-1252) of the wire.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace AnsiText {

std::string FromQString(const QString &text);
QString ToQString(std::string_view text);

} // namespace AnsiText
