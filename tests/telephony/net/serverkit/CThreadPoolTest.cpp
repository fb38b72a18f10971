// Tests of the worker pool: when it adds workers, when they leave, and the order of one key's events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "telephony/net/serverkit/CThreadPool.h"
#include "tests/support/TimeBounds.h"

namespace {

using Clock = std::chrono::steady_clock;
using Handler = std::function<void(void* key, uint32_t type)>;

struct Settings {
    size_t initial = 1, min = 1, max = 200, maxIdle = 200;
    uint32_t maintenanceMs = 2000, dispatchTimeoutMs = 500, forMaxMs = 10;
};

// A pool whose workers hand every event to the test's handler.
class TestPool : public CThreadPool {
public:
    TestPool(const Settings& s, Handler handler)
        : CThreadPool(s.initial, s.min, s.max, s.maxIdle, s.maintenanceMs, s.dispatchTimeoutMs, s.forMaxMs),
          m_handler(std::move(handler))
    {
        Start();
    }
    ~TestPool() override { WaitForShutdownToComplete(); }

protected:
    class Worker : public WorkerThread {
    public:
        Worker(CThreadPool& pool, Handler& handler) : WorkerThread(pool), m_handler(handler) {}
        void Process(void* key, uint32_t type, CIOBuffer*) override { m_handler(key, type); }

    private:
        Handler& m_handler;
    };
    WorkerThread* CreateWorkerThread() override { return new Worker(*this, m_handler); }

private:
    Handler m_handler;
};

// Waits for the condition; false when the hang guard passed first.
bool WaitUntil(const std::function<bool()>& done, long long guardMs = test::kHangGuardMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(guardMs);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void* Key(size_t n)
{
    return reinterpret_cast<void*>(uintptr_t(n + 1));
}

// The one worker is busy while a burst of short events comes; none of them
// waits the dispatch time-out, so none starts a worker.
TEST(CThreadPool, BurstOfShortEventsStartsNoWorker)
{
    constexpr int kEvents = 20000;
    std::atomic<int> handled{0};
    std::atomic<bool> busy{false}, sent{false};
    Settings settings;
    settings.dispatchTimeoutMs = 5000; // far beyond the burst, also on a loaded machine
    TestPool pool(settings, [&](void* key, uint32_t) {
        busy = true;
        const auto until = Clock::now() + std::chrono::microseconds(20);
        while (Clock::now() < until || (key == Key(0) && !sent)) {
        }
        ++handled;
    });
    pool.Dispatch(Key(0), 3, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return busy.load(); }));
    for (int i = 1; i < kEvents; ++i)
        pool.Dispatch(Key(size_t(i % 500)), 3, nullptr);
    sent = true;
    ASSERT_TRUE(WaitUntil([&] { return handled == kEvents; })) << handled;
    EXPECT_EQ(pool.WorkerCount(), 1u);
}

// The only worker is stuck in a slow event; an event of another key gets a
// worker of its own once it has waited the dispatch time-out, with no
// dispatch after it.
TEST(CThreadPool, EventStuckBehindBusyWorkersGetsAWorkerAfterTheTimeOut)
{
    std::mutex lock;
    std::condition_variable changed;
    bool release = false;
    std::atomic<bool> stuck{false}, other{false};
    TestPool pool(Settings{}, [&](void* key, uint32_t) {
        if (key != Key(0)) {
            other = true;
            return;
        }
        stuck = true;
        std::unique_lock held(lock);
        changed.wait(held, [&] { return release; });
    });
    pool.Dispatch(Key(0), 3, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return stuck.load(); }));
    const auto dispatched = Clock::now();
    pool.Dispatch(Key(1), 3, nullptr);
    const bool served = WaitUntil([&] { return other.load(); }, test::hangGuardMs(500));
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - dispatched).count();
    {
        std::lock_guard held(lock);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(served);
    EXPECT_TRUE(test::endedByItsLimit(tookMs, 500));
    EXPECT_EQ(pool.WorkerCount(), 2u);
}

// Several dispatching threads, several workers: each key's events come to
// the workers one at a time and in the order they were dispatched.
TEST(CThreadPool, EventsOfOneKeyKeepTheirOrder)
{
    constexpr size_t kKeys = 64;
    constexpr uint32_t kPerKey = 300;
    struct Seen {
        std::atomic<bool> inFlight{false};
        uint32_t next = 0;
        bool inOrder = true, alone = true;
    };
    std::vector<Seen> seen(kKeys);
    std::atomic<size_t> handled{0};
    Settings settings;
    settings.initial = 6;
    TestPool pool(settings, [&](void* key, uint32_t n) {
        Seen& s = seen[uintptr_t(key) - 1];
        if (s.inFlight.exchange(true))
            s.alone = false;
        s.inOrder = s.inOrder && n == s.next;
        s.next = n + 1;
        std::this_thread::yield();
        s.inFlight = false;
        ++handled;
    });
    std::vector<std::thread> dispatchers;
    for (size_t d = 0; d < 4; ++d) {
        dispatchers.emplace_back([&, d] {
            for (uint32_t n = 0; n < kPerKey; ++n) {
                for (size_t k = d; k < kKeys; k += 4)
                    pool.Dispatch(Key(k), n, nullptr);
            }
        });
    }
    for (std::thread& t : dispatchers)
        t.join();
    ASSERT_TRUE(WaitUntil([&] { return handled == kKeys * kPerKey; })) << handled;
    for (size_t k = 0; k < kKeys; ++k) {
        EXPECT_TRUE(seen[k].alone) << "key " << k << " was on two workers at once";
        EXPECT_TRUE(seen[k].inOrder) << "key " << k;
    }
}

// Each maintenance period, (idle - maximum idle) / 2 + 1 idle workers
// leave while more than the minimum exist; those left still serve.
TEST(CThreadPool, IdleWorkersAboveTheMaximumLeave)
{
    struct Case {
        size_t min, maxIdle, left;
    };
    for (const Case c : {Case{1, 2, 2}, Case{3, 0, 3}}) {
        SCOPED_TRACE(testing::Message() << "minimum " << c.min << ", maximum idle " << c.maxIdle);
        Settings settings;
        settings.initial = 7;
        settings.min = c.min;
        settings.max = 8;
        settings.maxIdle = c.maxIdle;
        settings.maintenanceMs = 50;
        std::atomic<bool> served{false};
        TestPool pool(settings, [&](void*, uint32_t) { served = true; });
        EXPECT_TRUE(WaitUntil([&] { return pool.WorkerCount() == c.left; })) << pool.WorkerCount();
        pool.Dispatch(Key(0), 3, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return served.load(); }));
    }
}

} // namespace
