// The duration panel text of the call window.
#pragma once

#include <QString>

// "Duration: " + hours + ":" + minutes + ":" + seconds, each at least two
// digits (hours may have more).
QString FormatCallDuration(qint64 seconds);
