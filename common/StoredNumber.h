// StoredNumber: a number as the companions read it from their settings file.
#pragma once

#include <QString>

#include <optional>

// The text as a number, blanks around it allowed; nothing when it is no
// number or one that no int can hold (infinity and NaN included), so that a
// hand-edited value counts as missing rather than overflowing.
std::optional<double> StoredNumber(const QString &text);
