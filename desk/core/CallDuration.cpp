// Call durations: the status bar text and the logged seconds.
#include "desk/core/CallDuration.h"

QString FormatCallDuration(qint64 seconds)
{
    // A negative duration is clamped to zero and shown as "Duration: 00:00:00".
    if (seconds < 0)
        seconds = 0;
    // Example: 3725 s gives 1 hour, (3725 - 3600) / 60 = 2 minutes and 5 seconds, shown as
    // "Duration: 01:02:05".
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds - 3600 * hours) / 60;
    const qint64 rest = seconds % 60;
    auto two = [](qint64 n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    return QLatin1String("Duration: ") + two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':')
           + two(rest);
}

qint64 SendDuration(const QDateTime &start, const QDateTime &end)
{
    if (!start.isValid() || !end.isValid())
        return 0;
    auto floorSecs = [](const QDateTime &t) {
        const qint64 ms = t.toMSecsSinceEpoch();
        // Rounds down for times before the epoch as well, so -1500 ms becomes -2 s, not -1.
        return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    };
    // Example: from 10.9 s to 11.1 s one second boundary is crossed, so the result is 11 - 10 = 1.
    return floorSecs(end) - floorSecs(start);
}
