// Timers and waits on the manual clock, and one real wait on the system clock.
#include "platform/Clock.h"
#include "tests/platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

TEST(ManualClock, FiresDueTimersInTimeOrder)
{
    QtTestApp();
    ManualClock clock;
    ScopedClock use(clock);
    std::vector<QString> fired;
    ClockTimer poll;
    poll.setInterval(500);
    ClockTimer timeOut;
    timeOut.setInterval(1200);
    timeOut.setSingleShot(true);
    QObject::connect(&poll, &ClockTimer::timeout, [&] { fired.push_back(QStringLiteral("poll@%1").arg(clock.elapsedMs())); });
    QObject::connect(&timeOut, &ClockTimer::timeout, [&] { fired.push_back(QStringLiteral("end@%1").arg(clock.elapsedMs())); });
    poll.start();
    timeOut.start();

    // Moving time by 1600 fires each due timeout at its own time, in time order: poll at 500 and
    // 1000, the single shot at 1200 between them, then poll again at 1500.
    clock.advance(1600);

    const std::vector<QString> expected{QStringLiteral("poll@500"), QStringLiteral("poll@1000"), QStringLiteral("end@1200"),
                                        QStringLiteral("poll@1500")};
    EXPECT_EQ(fired, expected);
    // The single-shot timer stops after its one timeout, and the repeating one stays active.
    EXPECT_FALSE(timeOut.isActive());
    EXPECT_TRUE(poll.isActive());
    EXPECT_EQ(clock.elapsedMs(), 1600);
}

TEST(ManualClock, StoppingInsideATickStopsFurtherTicks)
{
    QtTestApp();
    ManualClock clock;
    ScopedClock use(clock);
    int ticks = 0;
    ClockTimer poll;
    poll.setInterval(500);
    QObject::connect(&poll, &ClockTimer::timeout, [&] {
        ++ticks;
        // Stopping before the 3000 ms wait means that the wait passes the next due time, 1000,
        // without poll being due.
        poll.stop();
        clock.wait(3000); // a wait inside a tick must not run the tick again
    });
    poll.start();
    clock.advance(10000);
    EXPECT_EQ(ticks, 1);
    // The manual clock records each wait it is asked for, so the single 3000 ms one shows up here.
    EXPECT_EQ(clock.waits(), std::vector<qint64>{3000});
    // Time still reaches the full 10000 after the timer has stopped.
    EXPECT_EQ(clock.elapsedMs(), 10000);
}

TEST(ManualClock, WaitUntilMovesTimeTillATimerEndsIt)
{
    QtTestApp();
    ManualClock clock;
    ScopedClock use(clock);
    bool busy = true;
    ClockTimer subtitle;
    subtitle.setSingleShot(true);
    QObject::connect(&subtitle, &ClockTimer::timeout, [&] { busy = false; });
    subtitle.start(5000);
    // waitUntil moves time on until the predicate holds, and the single shot at 5000 is what makes
    // it hold, so time stops exactly there.
    clock.waitUntil([&] { return !busy; });
    EXPECT_FALSE(busy);
    EXPECT_EQ(clock.elapsedMs(), 5000);
}

TEST(SystemClock, WaitKeepsTimersRunningAndLastsItsTime)
{
    QtTestApp();
    // No ScopedClock is set here, so Clock::current() gives the clock that this test calls the
    // system clock, and the timers run on real time.
    Clock &clock = Clock::current();
    int ticks = 0;
    ClockTimer tick;
    QObject::connect(&tick, &ClockTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    const qint64 before = clock.elapsedMs();
    clock.wait(200);
    // Real time may overrun the wait but must not fall short of it.
    EXPECT_GE(clock.elapsedMs() - before, 200);
    EXPECT_GE(ticks, 1) << "the wait kept timers running";
    EXPECT_EQ(clock.now().date(), QDate::currentDate());
}
