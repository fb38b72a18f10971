// Call durations: the panel text of the call window and the seconds a call is logged with.
#pragma once

#include <QDateTime>
#include <QString>

// "Duration: " + hours + ":" + minutes + ":" + seconds, each at least two
// digits (hours may have more).
QString FormatCallDuration(qint64 seconds);

// Whole seconds between two moments: the second boundaries crossed (0 when
// either is unknown).
qint64 SendDuration(const QDateTime &start, const QDateTime &end);
