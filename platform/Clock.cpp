// System clock on a monotonic timer, and the manual clock tests advance.
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>

namespace {
// Set by setCurrent and not owned here; null means the system clock.
Clock *g_current = nullptr;

// Runs an event loop until done() holds, looking every 10 ms.
void processEventsUntil(const std::function<bool()> &done)
{
    if (done())
        return;
    // With no application object no event loop can run, so done() is polled by sleeping and no
    // timer fires meanwhile.
    if (!QCoreApplication::instance()) {
        while (!done())
            QThread::msleep(10);
        return;
    }
    QEventLoop loop;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start();
    loop.exec();
}
} // namespace

Clock &Clock::current()
{
    // Built on first use and returned whenever no other clock is set.
    static SystemClock system;
    return g_current ? *g_current : system;
}

void Clock::setCurrent(Clock *clock) { g_current = clock; }

// ---- ClockTimer

ClockTimer::ClockTimer(QObject *parent) : QObject(parent)
{
    connect(&m_qtimer, &QTimer::timeout, this, &ClockTimer::fire);
}

ClockTimer::~ClockTimer() { stop(); }

void ClockTimer::start(qint64 ms)
{
    m_interval = ms;
    start();
}

void ClockTimer::start()
{
    // Stopping first takes the timer off the clock it was armed on, so a restart arms it on
    // whichever clock is current now.
    stop();
    m_clock = &Clock::current();
    m_clock->arm(this);
}

void ClockTimer::stop()
{
    if (m_clock) {
        Clock *clock = m_clock;
        // m_clock is cleared before disarm, so isActive() is already false if disarm leads back
        // here.
        m_clock = nullptr;
        clock->disarm(this);
    }
}

void ClockTimer::fire()
{
    // Stopping before the signal lets a slot start a single-shot timer again and leave it active.
    if (m_singleShot)
        stop();
    emit timeout();
}

// ---- SystemClock

SystemClock::SystemClock() { m_started.start(); }

qint64 SystemClock::elapsedMs() const { return m_started.elapsed(); }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

void SystemClock::wait(qint64 ms, const std::function<bool()> &stop)
{
    const qint64 until = elapsedMs() + ms;
    processEventsUntil([&] { return elapsedMs() >= until || (stop && stop()); });
}

void SystemClock::waitUntil(const std::function<bool()> &done) { processEventsUntil(done); }

void SystemClock::arm(ClockTimer *timer)
{
    timer->m_qtimer.setTimerType(Qt::PreciseTimer);
    // QTimer takes an int, so longer intervals are cut to INT_MAX milliseconds.
    timer->m_qtimer.start(int(std::min<qint64>(timer->m_interval, INT_MAX)));
}

void SystemClock::disarm(ClockTimer *timer) { timer->m_qtimer.stop(); }

// ---- ManualClock

ManualClock::ManualClock(QDateTime start) : m_start(std::move(start)) {}

ManualClock::~ManualClock()
{
    // stop() calls disarm, which erases from m_timers, so the loop runs over a copy.
    for (ClockTimer *timer : std::vector<ClockTimer *>(m_timers))
        timer->stop();
}

void ManualClock::arm(ClockTimer *timer)
{
    // An interval of 0 counts as 1 ms, so each firing moves time on and advance cannot fire one
    // timer forever at the same instant.
    timer->m_due = m_elapsed + std::max<qint64>(timer->m_interval, 1);
    m_timers.push_back(timer);
}

void ManualClock::disarm(ClockTimer *timer) { std::erase(m_timers, timer); }

void ManualClock::advance(qint64 ms, const std::function<bool()> &stop)
{
    const qint64 target = m_elapsed + ms;
    for (;;) {
        // On equal due times the timer armed first fires first.
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](ClockTimer *a, ClockTimer *b) { return a->m_due < b->m_due; });
        if (next == m_timers.end() || (*next)->m_due > target)
            break;
        ClockTimer *timer = *next;
        // max keeps elapsed time from going back when a timer is already overdue.
        m_elapsed = std::max(m_elapsed, timer->m_due);
        // The next due time is set before the signal; a 250 ms timer in advance(1000) from 0 fires
        // at 250, 500, 750 and 1000.
        timer->m_due += std::max<qint64>(timer->m_interval, 1);
        timer->fire();
        if (stop && stop())
            return;
    }
    // Time reaches the target even when no timer falls due or none is armed.
    m_elapsed = std::max(m_elapsed, target);
}

void ManualClock::wait(qint64 ms, const std::function<bool()> &stop)
{
    m_waits.push_back(ms);
    // Events already posted run before time moves, and stop() is asked once before any advance.
    QCoreApplication::processEvents();
    if (!(stop && stop()))
        advance(ms, stop);
}

void ManualClock::waitUntil(const std::function<bool()> &done)
{
    // Time moves in 100 ms steps so that the timers that end the wait
    // (a subtitle running out) fall due; a day without result gives up.
    for (int step = 0; step < 864000 && !done(); ++step) {
        QCoreApplication::processEvents();
        // done is passed as stop, so time halts at the firing that ended the wait instead of at
        // the end of the 100 ms step.
        advance(100, done);
    }
}
