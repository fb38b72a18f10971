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

#include "telephony/net/VaneSocketServer.h"
#include "tests/telephony/net/LineClients.h"
#include "tests/telephony/net/LineServer.h"
#include "tests/telephony/net/NetTestSupport.h"

using nettest::AnsweringVane;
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
    std::string port;
};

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
