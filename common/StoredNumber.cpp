// StoredNumber: a number as the companions read it from their settings file.
#include "common/StoredNumber.h"

#include <limits>

std::optional<double> StoredNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    const bool inRange = ok && value > double(std::numeric_limits<int>::min()) - 1
        && value < double(std::numeric_limits<int>::max()) + 1;
    return inRange ? std::optional<double>(value) : std::nullopt;
}
