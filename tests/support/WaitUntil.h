// waitUntil: polls a condition until it holds or time runs out, for tests that wait on another process.
#pragma once

#include "tests/support/TimeBounds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace test {

// Waits for condition (checked every 50 ms) up to ms milliseconds; false when it never held.
inline bool waitUntil(const std::function<bool()> &condition, int ms = kHangGuardMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Waits for condition up to ms milliseconds while this program's own windows go on working (the window
// manager's answers come in as events); false when it never held.
inline bool waitWithEvents(const std::function<bool()> &condition, int ms = kHangGuardMs)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

} // namespace test
