// Call duration as shown in the status bar.
#include "desk/core/CallDuration.h"

QString FormatCallDuration(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds - 3600 * hours) / 60;
    const qint64 rest = seconds % 60;
    auto two = [](qint64 n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    return QLatin1String("Duration: ") + two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':')
           + two(rest);
}
