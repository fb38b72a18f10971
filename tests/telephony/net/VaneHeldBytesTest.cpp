// Tests of the served total: what both listening paths hold for scripted clients stays under it,
// a pinging client is served throughout, and memory goes back once the clients have gone.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneFraming.h"
#include "telephony/net/VaneHeldBytes.h"
#include "telephony/net/VaneListen.h"
#include "telephony/net/VaneSocketServer.h"
#include "tests/telephony/net/LineClients.h"
#include "tests/telephony/net/LineServer.h"
#include "tests/telephony/net/NetTestSupport.h"

using nettest::AnsweringVane;
using nettest::Field;
using nettest::LineClients;
using nettest::TestHost;
using nettest::WaitUntil;

namespace {

constexpr int kLongMs = 180000;
constexpr long kSlackKiB = 64 * 1024;

// The parameter: 1 for the socket server, 0 for the listening thread.
class ServedTotal : public testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        // A thousand clients and their server in one process.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    void Listen(AnsweringVane& manager)
    {
        ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), GetParam()), 1);
        port = std::to_string(GetParam() == 1 ? manager.SocketServer()->BoundPort()
                                              : manager.Listener()->BoundPort());
        before = nettest::StatusKiB("VmRSS");
        nettest::ResetPeakRss();
    }
    // While the clients ran: growth under the total plus the slack.
    void ExpectGrowthUnderTheTotal(const char* what)
    {
        const long growth = nettest::StatusKiB("VmHWM") - before;
        std::printf("%s (%s): resident memory grew by %ld KiB at most\n", what,
                    GetParam() == 1 ? "socket server" : "listening thread", growth);
        if (!nettest::kSanitized) {
            EXPECT_LT(growth, (VaneHeldBytes::kLimit >> 10) + kSlackKiB) << "KiB";
        }
    }
    // Once the clients have gone: no connection, nothing charged, and
    // resident memory back within the slack of its start.
    void ExpectAllLetGo(AnsweringVane& manager)
    {
        EXPECT_TRUE(WaitUntil([&] { return manager.ConnectionCount() == 0; }, kLongMs)) << manager.ConnectionCount();
        // The listening thread's connections keep the received-data buffer of their sender until destroyed.
        EXPECT_TRUE(WaitUntil([&] { return manager.ServedBytes()->Held() == 0; })) << manager.ServedBytes()->Held();
        if (!nettest::kSanitized) {
            EXPECT_TRUE(WaitUntil([&] { return nettest::StatusKiB("VmRSS") - before < kSlackKiB; }))
                << nettest::StatusKiB("VmRSS") - before << " KiB kept";
        }
    }
    static void ExpectServed(const nettest::Pinger& pinger)
    {
        EXPECT_GT(pinger.asked, 0);
        EXPECT_EQ(pinger.unanswered, 0) << "of " << pinger.asked;
    }
    std::string port;
    long before = 0;
};

// The tail of what the last connections let go goes back once nothing is
// held; while connections hold anything, only more than kGiveBackOnLook does.
TEST(HeldBytes, GivesBackWhatWasLetGoOnceNothingIsHeld)
{
    const struct {
        int64_t charged, discharged;
        bool givesBack;
    } cases[] = {
        {4096, 4096, true},
        {8192, 4096, false},
        {VaneHeldBytes::kGiveBackOnLook + 8192, VaneHeldBytes::kGiveBackOnLook, true},
        {0, 0, false},
    };
    for (const auto& c : cases) {
        VaneHeldBytes held;
        held.Charge(c.charged);
        held.Discharge(c.discharged);
        EXPECT_EQ(held.GiveBackIfDue(), c.givesBack) << c.charged << " charged, " << c.discharged << " let go";
        EXPECT_EQ(held.GiveBacks(), c.givesBack ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, ServedTotal, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "SocketServer" : "ListeningThread");
                         });

// 64 KB go to every client each 20 ms; 150 clients never read and 100 read
// 4 KB every 2 s. Their write queues join the total: the connections
// holding the most are reset, SendToAll counts the messages it lost.
TEST_P(ServedTotal, BroadcastsToClientsThatDoNotReadStayWithinTheTotal)
{
    AnsweringVane manager;
    Listen(manager);
    std::string deafResult, sippingResult;
    long failures = 0;
    {
        LineClients deaf({"deaf", TestHost(), port, "150"});
        LineClients sipping({"sipping", TestHost(), port, "100", "4096", "2000"});
        ASSERT_EQ(deaf.WaitFor("ready", nettest::kWaitMs), "ready");
        ASSERT_EQ(sipping.WaitFor("ready", nettest::kWaitMs), "ready");
        ASSERT_TRUE(WaitUntil([&] { return manager.RunningCount() >= 250; })) << manager.RunningCount();
        nettest::Pinger pinger(std::stoi(port), std::chrono::milliseconds(500));
        {
            // For 10 s, and on until the server has let go of a client (how fast: the benchmark's figure).
            nettest::Broadcaster broadcaster(manager, 64 * 1024);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            EXPECT_TRUE(WaitUntil([&] { return broadcaster.failures > 0 && !manager.Log().empty(); }, kLongMs));
            failures = broadcaster.failures;
        }
        pinger.Stop();
        ExpectServed(pinger);
        deaf.CloseInput();
        sipping.CloseInput();
        deafResult = deaf.WaitFor("held", kLongMs);
        sippingResult = sipping.WaitFor("held", kLongMs);
    }
    std::printf("deaf: %s; sipping: %s; SendToAll counted %ld failures; %zu resets logged\n", deafResult.c_str(),
                sippingResult.c_str(), failures, manager.Log().size());
    ExpectGrowthUnderTheTotal("broadcast");
    EXPECT_GT(failures, 0) << "messages were lost without a failure";
    ExpectAllLetGo(manager);
}

// Twelve clients at a time connect, send 30,000 bytes of a line that never
// ends and close, for 10 s: what a gone client held is freed when its end is
// seen.
TEST_P(ServedTotal, ClientsThatLeaveAfterHalfALineLeaveNothingBehind)
{
    AnsweringVane manager;
    Listen(manager);
    std::string result;
    {
        LineClients halfline({"halfline", TestHost(), port, "12", "10"});
        ASSERT_EQ(halfline.WaitFor("ready", nettest::kWaitMs), "ready");
        nettest::Pinger pinger(std::stoi(port), std::chrono::milliseconds(250));
        result = halfline.WaitFor("halfline", kLongMs);
        pinger.Stop();
        ExpectServed(pinger);
        std::printf("%s; slowest answer %lld ms, of a new client %lld ms\n", result.c_str(), pinger.worst.load(),
                    pinger.newWorst.load());
    }
    ASSERT_FALSE(result.empty());
    EXPECT_GT(std::stol(Field(result, "rounds")), 0);
    ExpectGrowthUnderTheTotal("half lines");
    ExpectAllLetGo(manager);
}

// A thousand clients send lines that never end for 10 s, and connect again
// when reset.
TEST_P(ServedTotal, EndlessLinesOfAThousandClientsStayWithinTheTotal)
{
    AnsweringVane manager;
    Listen(manager);
    std::string result;
    {
        LineClients endless({"endless", TestHost(), port, "1000", "10"});
        ASSERT_EQ(endless.WaitFor("ready", kLongMs), "ready");
        nettest::Pinger pinger(std::stoi(port), std::chrono::milliseconds(500));
        result = endless.WaitFor("endless", kLongMs);
        pinger.Stop();
        ExpectServed(pinger);
        ASSERT_EQ(endless.WaitFor("closed", kLongMs), "closed");
    }
    std::printf("%s; %zu resets logged\n", result.c_str(), manager.Log().size());
    ASSERT_FALSE(result.empty());
    ExpectGrowthUnderTheTotal("endless lines");
    ExpectAllLetGo(manager);
}

// Lines queued for a window thread that does not get to them yet count
// towards the total: four clients each leave 1 MB of lines there, the
// total is 3 MiB, and a connection is reset for room; its lines go with it.
class WindowFraming : public VaneFraming {
public:
    WindowFraming()
    {
        SetMode(ModeText);
        SetWindowMode(); // on the test thread, which pumps no events meanwhile
    }
};

class WindowVane : public nettest::TestVane {
public:
    WindowVane()
    {
        for (auto& f : framings)
            f = new WindowFraming;
    }
    ~WindowVane() override
    {
        VaneExit(nullptr);
        for (WindowFraming* f : framings)
            Release(f);
    }
    VaneNotify* NewNotify() override
    {
        const size_t i = next++;
        if (i >= framings.size())
            return nullptr;
        AddRef(framings[i]);
        return framings[i];
    }
    void LogTrace(const char*, const char* format, ...) override
    {
        if (std::strstr(format, " reset: "))
            ++resets;
    }
    std::array<WindowFraming*, 4> framings{};
    std::atomic<size_t> next{0};
    std::atomic<int> resets{0};
};

TEST_P(ServedTotal, LinesWaitingForTheWindowThreadCountTowardsTheTotal)
{
    nettest::App();
    WindowVane manager;
    manager.ServedBytes()->SetLimit(3 * 1024 * 1024);
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), GetParam()), 1);
    const int port = GetParam() == 1 ? manager.SocketServer()->BoundPort() : manager.Listener()->BoundPort();
    std::string line = "<l>" + std::string(1000, 'w') + "\r\n";
    std::vector<std::thread> clients;
    std::atomic<bool> done{false};
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&, port] {
            const int s = nettest::ConnectClient(port);
            if (s < 0)
                return;
            timeval limit{1, 0};
            setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            for (int n = 0; n < 1000 && !done; ++n) {
                if (send(s, line.data(), line.size(), MSG_NOSIGNAL) <= 0)
                    break;
            }
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            close(s);
        });
    }
    EXPECT_TRUE(WaitUntil([&] { return manager.resets > 0; })) << manager.ServedBytes()->Held() << " bytes held";
    EXPECT_TRUE(WaitUntil([&] { return manager.ServedBytes()->Held() <= manager.ServedBytes()->Limit(); }))
        << manager.ServedBytes()->Held() << " bytes held";
    done = true;
    for (auto& t : clients)
        t.join();
}

} // namespace
