// Tests of the socket server under load from scripted clients: a flood, a slow reader, a storm, idle clients.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "telephony/net/VaneCon.h"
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

long OpenDescriptors()
{
    long n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n - 3; // ".", ".." and the listing's own
}

class ServedLoad : public testing::Test {
protected:
    void Listen(AnsweringVane& manager)
    {
        ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
        port = std::to_string(manager.SocketServer()->BoundPort());
    }
    // Starts a new peak of resident memory; the present size in KiB.
    static long MemoryNow()
    {
        nettest::ResetPeakRss();
        return nettest::StatusKiB("VmRSS");
    }
    // Once the clients left: no connection, no buffer, and resident memory
    // back within the slack of what it was before them.
    static void ExpectAllLetGo(AnsweringVane& manager, long before, long slackKiB)
    {
        EXPECT_TRUE(WaitUntil([&] { return manager.ConnectionCount() == 0; }, kLongMs)) << manager.ConnectionCount();
        EXPECT_TRUE(WaitUntil([&] { return manager.SocketServer()->HeldBytes() == 0; }))
            << manager.SocketServer()->HeldBytes();
        if (!nettest::kSanitized) {
            EXPECT_TRUE(WaitUntil([&] { return nettest::StatusKiB("VmRSS") - before < slackKiB; }))
                << nettest::StatusKiB("VmRSS") - before << " KiB kept";
        }
    }
    std::string port;
};

// Two clients send as fast as the server lets them for 10 s to a handler
// taking 50 us a line: the server stops reading while its backlog is full.
TEST_F(ServedLoad, AFloodIsTakenAtTheHandlersPaceEveryLineOnceInOrder)
{
    AnsweringVane manager(std::chrono::microseconds(50));
    Listen(manager);
    const long before = MemoryNow();
    LineClients flood({"flood", TestHost(), port, "2", "10"});
    ASSERT_EQ(flood.WaitFor("ready", nettest::kWaitMs), "ready");
    long sent[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        const std::string line = flood.WaitFor("sent", kLongMs);
        ASSERT_FALSE(line.empty()) << "the clients did not end their flood";
        sent[std::stoi(Field(line, "sent"))] = std::stol(line.substr(line.rfind(' ') + 1));
    }
    for (int c = 0; c < 2; ++c) {
        ASSERT_GT(sent[c], 0);
        EXPECT_TRUE(WaitUntil(
            [&] {
                auto* f = manager.FloodOf(c);
                return f && f->flooded >= sent[c];
            },
            kLongMs))
            << "client " << c << ": " << sent[c] << " lines sent";
        auto* framing = manager.FloodOf(c);
        ASSERT_NE(framing, nullptr);
        EXPECT_EQ(framing->flooded, sent[c]) << "client " << c;
        EXPECT_TRUE(framing->floodInOrder) << "client " << c;
    }
    const long growth = nettest::StatusKiB("VmHWM") - before;
    std::printf("flood: %ld + %ld lines, resident memory grew by %ld KiB at most\n", sent[0], sent[1], growth);
    if (!nettest::kSanitized) {
        EXPECT_LT(growth, 64 * 1024) << "KiB";
    }
}

// 64 KiB go to every client each 20 ms. A client reading 64 KB/s falls
// behind: it loses its connection, never a message in the middle; a client
// that reads is answered throughout (how fast: the benchmark's figure). The
// reader's queue may fall 2.6 s behind before it reaches its cap: a loaded
// machine may stall a client that reads for a good part of a second.
TEST_F(ServedLoad, ASlowReaderOfBroadcastsIsDisconnectedAndTheOthersServed)
{
    AnsweringVane manager;
    Listen(manager);
    const long before = MemoryNow();
    LineClients slow({"slow", TestHost(), port, "65536", "12"});
    LineClients reader({"reader", TestHost(), port, "12"});
    ASSERT_EQ(slow.WaitFor("ready", nettest::kWaitMs), "ready");
    ASSERT_EQ(reader.WaitFor("ready", nettest::kWaitMs), "ready");
    ASSERT_TRUE(WaitUntil([&] { return manager.RunningCount() == 2; }));

    std::string readerResult, slowResult;
    int broadcasts;
    {
        nettest::Broadcaster broadcaster(manager, 64 * 1024);
        readerResult = reader.WaitFor("reader", kLongMs);
        slowResult = slow.WaitFor("slow", kLongMs);
        broadcasts = broadcaster.sent;
    }
    const long growth = nettest::StatusKiB("VmHWM") - before;
    std::printf("%s\n%s\n%d broadcasts; resident memory grew by %ld KiB at most\n", readerResult.c_str(),
                slowResult.c_str(), broadcasts, growth);

    EXPECT_EQ(Field(readerResult, "end"), "open");
    EXPECT_EQ(Field(readerResult, "inorder"), "yes");
    EXPECT_EQ(Field(readerResult, "answers"), Field(readerResult, "questions"));
    EXPECT_GT(std::stol("0" + Field(readerResult, "broadcasts")), 0);

    EXPECT_EQ(Field(slowResult, "inorder"), "yes") << "a broadcast came cut or missing";
    const bool disconnected = Field(slowResult, "end") != "open";
    EXPECT_TRUE(disconnected || (Field(slowResult, "partial") == "0"
                                 && std::stol(Field(slowResult, "broadcasts")) == broadcasts))
        << "neither every broadcast nor disconnected";
    EXPECT_TRUE(disconnected) << "a client reading 64 KB/s of 12.8 MB/s kept its connection";
    if (!nettest::kSanitized) {
        EXPECT_LT(growth, 100 * 1024) << "KiB";
    }
}

// 20000 clients connect, send a line and close, twice; meanwhile and after,
// every new client's line is answered (how fast: the benchmark's figure).
TEST_F(ServedLoad, ANewClientIsAnsweredDuringAndAfterAStormOfConnections)
{
    AnsweringVane manager;
    Listen(manager);
    std::atomic<long long> worst{0};
    std::atomic<int> probes{0}, unanswered{0};
    auto probe = [&] {
        const int s = nettest::ConnectClient(std::stoi(port));
        const long long ms = s < 0 ? -1 : nettest::AnswerTime(s);
        if (s >= 0)
            close(s);
        ++probes;
        if (ms < 0)
            ++unanswered;
        else
            worst = std::max(worst.load(), ms);
    };
    for (int round = 0; round < 2; ++round) {
        LineClients storm({"storm", TestHost(), port, "20000", "8"});
        ASSERT_EQ(storm.WaitFor("ready", nettest::kWaitMs), "ready");
        std::string result;
        std::thread waiter([&] { result = storm.WaitFor("storm", 600000); });
        std::atomic<bool> done{false};
        std::thread prober([&] {
            while (!done) {
                probe();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        waiter.join();
        done = true;
        prober.join();
        std::printf("round %d: %s\n", round + 1, result.c_str());
        ASSERT_FALSE(result.empty()) << "the storm did not end";
        EXPECT_EQ(Field(result, "failed"), "0");
    }
    for (int i = 0; i < 20; ++i) {
        probe();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("%d new clients, the slowest answered in %lld ms\n", probes.load(), worst.load());
    EXPECT_EQ(unanswered, 0);
    EXPECT_TRUE(WaitUntil([&] { return manager.ConnectionCount() == 0; }, kLongMs)) << manager.ConnectionCount();
}

// 200 clients each send a line that never ends, for 20 s and until the
// server has reset one of them, and connect again when reset: what the
// server holds stays under its limit, the connections holding the most are
// reset and logged, and a client that asks is answered throughout. Their
// memory goes when they leave.
TEST_F(ServedLoad, EndlessLinesOfManyClientsStayWithinTheHeldLimit)
{
    AnsweringVane manager;
    Listen(manager);
    const long before = MemoryNow();
    std::string result;
    int asked, unanswered;
    {
        LineClients endless({"endless", TestHost(), port, "200", "20", "1"});
        ASSERT_EQ(endless.WaitFor("ready", nettest::kWaitMs), "ready");
        nettest::Pinger pinger(std::stoi(port), std::chrono::milliseconds(500));
        result = endless.WaitFor("endless", kLongMs);
        pinger.Stop();
        asked = pinger.asked;
        unanswered = pinger.unanswered;
        std::printf("%s; %d questions, the slowest answered in %lld ms, a new client's in %lld ms\n",
                    result.c_str(), asked, pinger.worst.load(), pinger.newWorst.load());
        ASSERT_EQ(endless.WaitFor("closed", kLongMs), "closed");
    }
    const long growth = nettest::StatusKiB("VmHWM") - before;
    const std::vector<std::string> log = manager.Log();
    std::printf("resident memory grew by %ld KiB at most; %zu resets logged, the first: %s\n", growth, log.size(),
                log.empty() ? "-" : log.front().c_str());
    ASSERT_FALSE(result.empty()) << "the clients did not end";
    EXPECT_GT(asked, 0);
    EXPECT_EQ(unanswered, 0);
    EXPECT_GT(std::stol(Field(result, "resets")), 0);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.front().find("of an unfinished message"), std::string::npos) << log.front();
    if (!nettest::kSanitized) {
        EXPECT_LT(growth, (VaneSocketServer::kHeldLimit >> 10) + 64 * 1024) << "KiB";
    }
    ExpectAllLetGo(manager, before, 32 * 1024);
}

// A line of 7 MB, then a flood: the buffer grown for the long line goes
// back to its usual size, no read hands on more than a backlog's worth
// beside the long line, and every line comes once and in order.
TEST_F(ServedLoad, AFloodAfterALongLineIsCutAsWithoutIt)
{
    AnsweringVane manager;
    Listen(manager);
    const long before = MemoryNow();
    {
        LineClients client({"longline", TestHost(), port, "7", "200000"});
        ASSERT_EQ(client.WaitFor("ready", nettest::kWaitMs), "ready");
        const std::string sent = client.WaitFor("sent", kLongMs);
        ASSERT_FALSE(sent.empty()) << "the client did not send its lines";
        const long lines = std::stol(Field(sent, "sent"));
        EXPECT_TRUE(WaitUntil(
            [&] {
                auto* f = manager.FloodOf(0);
                return f && f->flooded >= lines;
            },
            kLongMs));
        auto* framing = manager.FloodOf(0);
        ASSERT_NE(framing, nullptr);
        EXPECT_EQ(framing->flooded, lines);
        EXPECT_TRUE(framing->floodInOrder);
        // What is left is the half line the client sent last, in a buffer of the usual size.
        VaneSocketServer* server = manager.SocketServer();
        const int64_t left = int64_t(server->BufferSize()) + CSocketServer::kSocketCost;
        EXPECT_TRUE(WaitUntil([&] { return server->HeldBytes() == left; }))
            << server->HeldBytes() << " bytes held";
        EXPECT_LE(server->PeakHandedOnBesideLongest(), VaneCon::kReceiveBacklog);
        std::printf("one read handed on at most %zu bytes beside its longest message\n",
                    server->PeakHandedOnBesideLongest());
        client.CloseInput();
        ASSERT_EQ(client.WaitFor("closed", nettest::kWaitMs), "closed");
    }
    ExpectAllLetGo(manager, before, 16 * 1024);
}

// A served connection holds its socket and at most one descriptor more.
TEST_F(ServedLoad, IdleClientsHoldFewDescriptors)
{
    AnsweringVane manager;
    Listen(manager);
    const long before = OpenDescriptors();
    {
        LineClients idle({"idle", TestHost(), port, "100"});
        ASSERT_EQ(idle.WaitFor("ready", nettest::kWaitMs), "ready");
        ASSERT_TRUE(WaitUntil([&] { return manager.RunningCount() == 100; }));
        const long held = OpenDescriptors();
        std::printf("descriptors: %ld before, %ld with 100 idle clients\n", before, held);
        EXPECT_LT(held, 250);
        EXPECT_LE(held - before, 200);
        idle.CloseInput();
        ASSERT_EQ(idle.WaitFor("closed", nettest::kWaitMs), "closed");
    }
    EXPECT_TRUE(WaitUntil([&] { return manager.ConnectionCount() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return OpenDescriptors() <= before; })) << OpenDescriptors();
}

} // namespace
