// NormalisedNumber: a line number as the monitor shows, dials and names it in the settings file.
#pragma once

#include <QString>

namespace monitor {

// The number read as a decimal number and written back without leading
// zeros or blanks ("0201" gives "201"). A text that is no number stays as it is.
QString NormalisedNumber(const QString &number);

} // namespace monitor
