// The clock seam of the timed rules: monotonic time, wall time, timers and waits that keep events flowing.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class ClockTimer;

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds on a clock that never jumps (not at midnight, not when the
    // wall clock is set).
    virtual qint64 elapsedMs() const = 0;
    // Local wall time, for dates and times that are shown or stored.
    virtual QDateTime now() const = 0;
    // Waits ms milliseconds while processing events (timers keep firing);
    // returns early once stop() answers true.
    virtual void wait(qint64 ms, const std::function<bool()> &stop = {}) = 0;
    // Processes events until done() answers true.
    virtual void waitUntil(const std::function<bool()> &done) = 0;

    // The clock in use; the system clock unless a test set another one.
    static Clock &current();
    // nullptr goes back to the system clock. The caller keeps ownership.
    static void setCurrent(Clock *clock);

protected:
    friend class ClockTimer;
    virtual void arm(ClockTimer *timer) = 0;
    virtual void disarm(ClockTimer *timer) = 0;
};

// A timer that runs on the current clock: a QTimer on the system clock, a
// due time on a manual one. Shaped like a form's timer control.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    void setInterval(qint64 ms) { m_interval = ms; }
    qint64 interval() const { return m_interval; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const { return m_clock != nullptr; }
    void start();
    void start(qint64 ms);
    void stop();

signals:
    void timeout();

private:
    friend class SystemClock;
    friend class ManualClock;
    void fire();

    qint64 m_interval = 0;
    bool m_singleShot = false;
    Clock *m_clock = nullptr;
    QTimer m_qtimer;   // used on the system clock
    qint64 m_due = 0;  // used on a manual clock
};

class SystemClock final : public Clock {
public:
    SystemClock();
    qint64 elapsedMs() const override;
    QDateTime now() const override;
    void wait(qint64 ms, const std::function<bool()> &stop = {}) override;
    void waitUntil(const std::function<bool()> &done) override;

protected:
    void arm(ClockTimer *timer) override;
    void disarm(ClockTimer *timer) override;

private:
    QElapsedTimer m_started;
};

// A clock for tests: time moves only when told; a wait advances it at once
// (firing the timers that fall due on the way) and is recorded, so a
// 30-second rule runs in no time.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 5, 17), QTime(10, 0, 0)));
    ~ManualClock() override;
    qint64 elapsedMs() const override { return m_elapsed; }
    QDateTime now() const override { return m_start.addMSecs(m_elapsed); }
    void wait(qint64 ms, const std::function<bool()> &stop = {}) override;
    void waitUntil(const std::function<bool()> &done) override;

    // Moves time on by ms, firing due timers in order; stops early once
    // stop() answers true after a timer fired.
    void advance(qint64 ms, const std::function<bool()> &stop = {});
    // Every wait asked for, in milliseconds, in order.
    const std::vector<qint64> &waits() const { return m_waits; }

protected:
    void arm(ClockTimer *timer) override;
    void disarm(ClockTimer *timer) override;

private:
    QDateTime m_start;
    qint64 m_elapsed = 0;
    std::vector<qint64> m_waits;
    std::vector<ClockTimer *> m_timers;
};

// Sets a clock for the lifetime of the guard (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock &clock) { Clock::setCurrent(&clock); }
    ~ScopedClock() { Clock::setCurrent(nullptr); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;
};
