// WindowPing: asks a window, as the window manager does (_NET_WM_PING), whether its program takes input, and
// keeps how long it went without answering.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <thread>

namespace test {

// Pings the X window every everyMs from a connection and thread of its own
// (on the display in DISPLAY), so that the answers show what the operator
// sees, whatever the program's own timers do.
class WindowPing {
public:
    explicit WindowPing(std::uint32_t window, int everyMs = 250);
    ~WindowPing();
    WindowPing(const WindowPing &) = delete;
    WindowPing &operator=(const WindowPing &) = delete;

    int Answers() const { return answers_; }
    // The longest time between two answers, or since the last one, from the first answer on.
    qint64 LongestSilenceMs() const;

private:
    void run();

    std::uint32_t window_;
    int everyMs_;
    std::atomic<bool> stop_{false};
    std::atomic<int> answers_{0};
    std::atomic<qint64> lastAnswer_{0};
    std::atomic<qint64> longest_{0};
    std::thread thread_;
};

} // namespace test
