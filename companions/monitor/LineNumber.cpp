// NormalisedNumber: a line number as the monitor shows, dials and names it in the settings file.
#include "companions/monitor/LineNumber.h"

namespace monitor {

QString NormalisedNumber(const QString &number)
{
    bool ok = false;
    const qlonglong whole = number.trimmed().toLongLong(&ok);
    if (ok)
        return QString::number(whole);
    const double real = number.trimmed().toDouble(&ok);
    if (ok)
        return QString::number(real, 'g', 15);
    return number;
}

} // namespace monitor
