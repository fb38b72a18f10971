// waitUntil: polls a condition until it holds or time runs out, for tests that wait on another process.
#pragma once

#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace test {

// Waits for condition (checked every 50 ms) up to ms milliseconds; false when it never held.
inline bool waitUntil(const std::function<bool()> &condition, int ms)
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

} // namespace test
