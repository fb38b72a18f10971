// Application against a flooding CTI server: memory stays bounded, events come once and in order, requests end.
#include "telephony/com/CApplication.h"
#include "telephony/com/VaneCTIApp3.h"
#include "telephony/net/VaneFraming.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/fakes/cti/TwoLines.h"
#include "tests/support/TimeBounds.h"
#include "tests/telephony/com/ComTestSupport.h"
#include "tests/telephony/com/SlowHandler.h"
#include "tests/telephony/cti/CtiTestSupport.h"

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>

using pylonex::CApplication;
using Clock = std::chrono::steady_clock;

namespace {

constexpr long kMiB = 1024; // in the KiB of /proc/self/status
// Resident memory every second while the thread's loop runs: the timer
// itself shows that the loop goes on during the flood.
class RssLog {
public:
    RssLog() : start_(Clock::now())
    {
        malloc_trim(0); // what earlier tests freed does not count as ours
        nettest::ResetPeakRss();
        before_ = nettest::StatusKiB("VmRSS");
        timer_.callOnTimeout([this] { sample(); });
        timer_.start(1000);
    }
    void sample() { samples_.push_back({Clock::now() - start_, nettest::StatusKiB("VmRSS")}); }
    long before() const { return before_; }
    long growthAtPeak() const { return nettest::StatusKiB("VmHWM") - before_; }
    // One line: MiB above the start, every 5 s.
    void print(const char *name) const
    {
        std::printf("%s: resident memory %ld MiB at the start, then (s: +MiB)", name, before_ / kMiB);
        for (const auto &[at, kib] : samples_) {
            const auto s = std::chrono::duration_cast<std::chrono::seconds>(at).count();
            if (s % 5 == 0)
                std::printf(" %lld:%+ld", static_cast<long long>(s), (kib - before_) / kMiB);
        }
        std::printf("; peak +%ld MiB\n", growthAtPeak() / kMiB);
    }

private:
    Clock::time_point start_;
    long before_ = 0;
    QTimer timer_;
    std::vector<std::pair<Clock::duration, long>> samples_;
};

// Floods while the thread's event loop runs for this long, then stops the
// flood. Should the loop never come back to its timers (a drain that does
// not end while the lines come in), the flood stops 5 s late all the same,
// so that the test fails instead of hanging.
void FloodWhileTheLoopRuns(FakeCtiServer &fake, std::chrono::seconds time)
{
    std::mutex lock;
    std::condition_variable changed;
    bool back = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> held(lock);
        if (!changed.wait_for(held, time + std::chrono::seconds(5), [&] { return back; }))
            fake.StopFlood();
    });
    fake.Flood(FloodLine);
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
    fake.StopFlood();
    {
        std::lock_guard<std::mutex> held(lock);
        back = true;
    }
    changed.notify_all();
    watchdog.join();
}

class Flood : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctitest::App();
        ASSERT_TRUE(fake.Start());
        ServeTwoLines(fake);
        fake.Reply("GETNUMUSERMESSAGES",
                   {{"NUMMESSAGES", FakeCtiServer::Number(3)}, {"REPLY", FakeCtiServer::Number(0)}});
        ASSERT_EQ(CApplication::create(IID_IApplication, reinterpret_cast<void **>(&app)), S_OK);
        com::Bstr host(QString::fromStdString(fake.Address()));
        app->SetServer(host.get(), fake.Port());
        handler.app = app;
    }
    void TearDown() override
    {
        if (app)
            app->Release();
        ctitest::PumpUntil([] { return false; }, 50);
    }
    // Connects, opens the line of the events and lets the handler hear them.
    void connectAndListen()
    {
        ASSERT_EQ(app->Connect(), S_OK) << takeErrorText().toStdString();
        ILine *l = lineByNumber(app, QStringLiteral("20"));
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->Open(), S_OK);
        l->Release();
        advise(app, &handler);
    }

    ctitest::PrivateHives hives;
    FakeCtiServer fake;
    SlowHandler handler;
    IApplication *app = nullptr;
};

// The server floods for 60 s as fast as the connection takes the lines, and
// answers every request at once, or never: the handler's pace holds it back,
// memory stays bounded, and every request ends, answered or with its error.
class FloodFor60s : public Flood, public ::testing::WithParamInterface<bool> {};

TEST_P(FloodFor60s, MemoryStaysBoundedAndEveryEventComesOnceInOrder)
{
    const bool answers = GetParam();
    if (!answers)
        fake.Ignore("GETNUMUSERMESSAGES");
    connectAndListen();
    RssLog rss;
    FloodWhileTheLoopRuns(fake, std::chrono::seconds(60));
    // Without the flood a silent server's request ends by its own limit of
    // 30 s; the handler takes the rest without asking.
    handler.asking = false;
    std::uint64_t made = 0;
    // The lines still on their way, then the queue, at the handler's pace.
    EXPECT_TRUE(ctitest::PumpUntil(
        [&] {
            made = fake.FloodLines(1);
            return handler.handled == made;
        },
        600000))
        << handler.handled << " of " << made;
    rss.sample();
    rss.print(answers ? "answering server" : "silent server");
    std::printf("%llu events, %d requests: %d answered, %d ended without reply\n",
                static_cast<unsigned long long>(handler.handled), handler.asked, handler.answered, handler.ended);

    EXPECT_EQ(handler.misplaced, 0u);
    EXPECT_EQ(handler.others, 0u) << "the connection stayed";
    EXPECT_EQ(handler.wrong, 0);
    EXPECT_GT(handler.asked, 0);
    EXPECT_EQ(handler.answered + handler.ended, handler.asked);
    if (answers) {
        EXPECT_GT(handler.answered, 0);
    } else {
        EXPECT_EQ(handler.answered, 0);
    }
    if (!nettest::kSanitized) {
        EXPECT_LT(rss.growthAtPeak(), 100 * kMiB) << "KiB more at the peak";
    }
}

INSTANTIATE_TEST_SUITE_P(Server, FloodFor60s, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "answering" : "silent"; });

// The server floods from the start and never answers the logon: Connect
// fails without waiting for the request's limit, memory stays bounded, and
// it is given back once the connection has ended.
TEST_F(Flood, LogonBehindAFloodFailsSoonAndGivesTheMemoryBack)
{
    fake.Ignore("LOGIN");
    RssLog rss;
    fake.Flood(FloodLine);
    const auto start = Clock::now();
    EXPECT_EQ(app->Connect(), E_LOGINFAILED);
    const auto took = Clock::now() - start;
    fake.StopFlood();
    EXPECT_TRUE(test::endedBeforeItsLimit(test::msOf(took), 30000)) << "the logon's limit ended it, not the bound";
    const bool returned =
        ctitest::PumpUntil([&] { return nettest::StatusKiB("VmRSS") - rss.before() < 32 * kMiB; }, 60000);
    rss.sample();
    rss.print("logon behind a flood");
    std::printf("Connect failed after %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    if (!nettest::kSanitized) {
        EXPECT_LT(rss.growthAtPeak(), 100 * kMiB) << "KiB more at the peak";
        EXPECT_TRUE(returned) << "the memory was not given back";
    }
}

// A 100 ms timer of the application's thread keeps firing while the server
// floods for 30 s faster than the handler takes the events. The drain promises
// the thread back after each slice, so a firing is due a slice and a period
// after the last; a drain that held the thread for the flood would leave a gap
// of 30 s. The bound is that promise's hang guard only; how far apart firings
// are is the timer-gap benchmark's question.
TEST_F(Flood, TimerOfTheApplicationsThreadKeepsFiring)
{
    connectAndListen();
    Clock::duration largest{};
    Clock::time_point last = Clock::now();
    int firings = 0;
    QTimer timer;
    timer.callOnTimeout([&] {
        const auto now = Clock::now();
        largest = std::max(largest, now - last);
        last = now;
        ++firings;
    });
    timer.start(100);
    FloodWhileTheLoopRuns(fake, std::chrono::seconds(30));
    timer.stop();
    constexpr long long promisedGapMs = VaneFraming::kDrainSliceMs + 100;
    EXPECT_LT(test::msOf(largest), test::hangGuardMs(promisedGapMs)) << "the flood held the thread";
    EXPECT_GT(firings, 0);
    EXPECT_GT(handler.handled, 0u);
    std::printf("%d firings, largest gap %lld ms, %llu events handled\n", firings,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(largest).count()),
                static_cast<unsigned long long>(handler.handled));
}

} // namespace
