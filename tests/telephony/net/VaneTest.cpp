// Tests of the connection manager against loopback peers: errors, the lists, disconnecting.
#include <gtest/gtest.h>

#include <chrono>

#include "telephony/net/Vane.h"
#include "telephony/net/VaneCon.h"
#include "telephony/net/WinsockError.h"
#include "tests/telephony/net/NetTestSupport.h"

using nettest::LoopbackPeer;
using nettest::TestVane;

namespace {

// A port on our loopback net that nobody listens on.
int ClosedPort()
{
    LoopbackPeer peer;
    return peer.Port(); // closed when peer goes
}

TEST(Vane, ConnectErrorsAreWindowsSocketsNumbers)
{
    struct Row {
        const char* name;
        std::string host;
        int port;
        int32_t result;
    } rows[] = {
        {"refused", nettest::TestHost(), ClosedPort(), WSAECONNREFUSED},
        // Not a valid host name: the resolver refuses it without asking any DNS server.
        {"unknown-host", "no such host!", 7202, WSAHOST_NOT_FOUND},
        {"empty-host", "", 7202, WSAHOST_NOT_FOUND},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestVane vane;
        EXPECT_EQ(vane.Connect(row.host.c_str(), row.port, nullptr, nullptr, 0, 0), row.result);
        EXPECT_EQ(vane.ConnectionCount(), 0u);
        EXPECT_EQ(vane.RunningCount(), 0u);
    }
}

// A port beyond 16 bits is refused as a bad argument on both paths, before
// it could be cut to the free port whose low bits it shares.
TEST(Vane, ListenStartRefusesPortsOutsideSixteenBits)
{
    const int free = ClosedPort();
    for (const int32_t completionPort : {0, 1}) {
        for (const int32_t port : {free + 65536, free - 65536, 65536, -1}) {
            SCOPED_TRACE(testing::Message() << "port " << port << ", completion port " << completionPort);
            TestVane vane;
            WSASetLastError(0);
            EXPECT_EQ(vane.ListenStart(port, nettest::TestHost().c_str(), completionPort), 0);
            EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
            EXPECT_EQ(vane.Connect(nettest::TestHost().c_str(), free, nullptr, nullptr, 0, 0), WSAECONNREFUSED);
        }
    }
}

TEST(Vane, ConnectWithoutSocketsStartedFails)
{
    Vane::StopWinsock();
    Vane vane;
    EXPECT_EQ(vane.Connect(nettest::TestHost().c_str(), 1, nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(Vane::StartWinsock(), 1);
    EXPECT_EQ(Vane::StartWinsock(), 1);
}

TEST(Vane, DisconnectAllWithoutConnectionsReturnsAtOnce)
{
    TestVane vane;
    EXPECT_EQ(vane.Disconnect(nullptr, 1, nullptr), 0);
    EXPECT_EQ(vane.ConnectionCount(), 0u);
    EXPECT_EQ(vane.RunningCount(), 0u);
}

struct CountingCallback : VaneDisconnectCallback {
    void OnConnectionEnded(VaneCon*) override { ++count; }
    int count = 0;
};

TEST(Vane, DisconnectAllWaitsUntilEveryConnectionIsDestroyed)
{
    TestVane vane;
    LoopbackPeer a, b;
    ASSERT_EQ(vane.Connect(a.Host().c_str(), a.Port(), nullptr, nullptr, 0, 0), 0);
    ASSERT_EQ(vane.Connect(b.Host().c_str(), b.Port(), nullptr, nullptr, 0, 0), 0);
    ASSERT_TRUE(a.Accept());
    ASSERT_TRUE(b.Accept());
    EXPECT_EQ(vane.ConnectionCount(), 2u);
    EXPECT_EQ(vane.RunningCount(), 2u);

    // b ends on its own first; it must still be waited for.
    b.Close();
    CountingCallback callback;
    EXPECT_EQ(vane.Disconnect(nullptr, 1, &callback), 0);
    EXPECT_EQ(vane.ConnectionCount(), 0u);
    EXPECT_EQ(vane.RunningCount(), 0u);
    EXPECT_LE(callback.count, 2);
    EXPECT_TRUE(a.SeesClose());
}

TEST(Vane, VaneExitEndsEveryConnectionThroughTheGlobalEvent)
{
    TestVane vane;
    LoopbackPeer peer;
    ASSERT_EQ(vane.Connect(peer.Host().c_str(), peer.Port(), nullptr, nullptr, 0, 0), 0);
    ASSERT_TRUE(peer.Accept());
    EXPECT_EQ(vane.VaneExit(nullptr), 0);
    EXPECT_EQ(vane.ConnectionCount(), 0u);
    EXPECT_EQ(vane.GetShutdownEvent(), nullptr);
}

} // namespace
