// Tests of the listening thread with real TCP clients on the test net.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneHeldBytes.h"
#include "telephony/net/VaneListen.h"
#include "telephony/net/VaneSocketServer.h"
#include "telephony/net/WinsockError.h"
#include "tests/telephony/net/LineClients.h"
#include "tests/telephony/net/LineServer.h"
#include "tests/telephony/net/NetTestSupport.h"
#include "tests/telephony/net/RecordingNotify.h"

using nettest::LeaveDescriptors;
using nettest::TestHost;
using nettest::RecordingNotify;
using nettest::WaitUntil;

namespace {

// A plain client socket on the test net.
class Client {
public:
    explicit Client(int port)
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, TestHost().c_str(), &a.sin_addr);
        bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a); // from the test net, not 127.0.0.1
        a.sin_port = htons(uint16_t(port));
        m_connected = connect(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        socklen_t len = sizeof a;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &len);
        m_localPort = ntohs(a.sin_port);
    }
    ~Client() { close(m_socket); }
    bool Connected() const { return m_connected; }
    int LocalPort() const { return m_localPort; }
    bool Send(const std::string& bytes) { return send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
    // True when the server closed or reset the connection within the time.
    bool SeesEnd(int timeoutMs = nettest::kWaitMs)
    {
        pollfd p{m_socket, POLLIN, 0};
        char c;
        return poll(&p, 1, timeoutMs) == 1 && recv(m_socket, &c, 1, 0) <= 0;
    }

private:
    int m_socket;
    bool m_connected = false;
    int m_localPort = 0;
};

sockaddr_in AddressOf(const VaneListen& listener)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    inet_pton(AF_INET, TestHost().c_str(), &to.sin_addr);
    to.sin_port = htons(uint16_t(listener.BoundPort()));
    return to;
}

class VaneListenTest : public testing::Test {
protected:
    void TearDown() override
    {
        manager.reset();
        Release(notify);
    }
    RecordingNotify* notify = new RecordingNotify;
    std::unique_ptr<nettest::TestVane> manager = std::make_unique<nettest::TestVane>(notify);
};

TEST_F(VaneListenTest, AcceptedSocketBecomesAConnectionWithItsPeer)
{
    ASSERT_EQ(manager->EnsureShutdownEvent(), 0);
    VaneListen listener(manager.get());
    listener.SetAddress(0, TestHost().c_str());
    ASSERT_EQ(listener.Start(), 1);
    Client client(listener.BoundPort());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(WaitUntil([&] { return notify->connected == 1; }));
    EXPECT_EQ(std::string(notify->m_szPeerName), TestHost());
    EXPECT_EQ(notify->m_lPeerPort, client.LocalPort());
    ASSERT_TRUE(client.Send("<CTICMD>x</CTICMD>\r\n"));
    EXPECT_TRUE(WaitUntil([&] { return notify->Received() == "<CTICMD>x</CTICMD>\r\n"; }));
    EXPECT_EQ(manager->RunningCount(), 1u);
    // The listener holds no reference: the connection ends with its client.
    listener.Stop();
    manager->Disconnect(nullptr, 1, nullptr);
    EXPECT_EQ(notify->disconnected, 1);
    EXPECT_EQ(manager->ConnectionCount(), 0u);
}

TEST_F(VaneListenTest, SetUpErrorsBecomeTheCallersSocketError)
{
    ASSERT_EQ(manager->EnsureShutdownEvent(), 0);
    VaneListen bad(manager.get());
    bad.SetAddress(0, "cti.example");
    WSASetLastError(0);
    EXPECT_EQ(bad.Start(), 0);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);

    VaneListen first(manager.get());
    first.SetAddress(0, TestHost().c_str());
    ASSERT_EQ(first.Start(), 1);
    VaneListen second(manager.get());
    second.SetAddress(first.BoundPort(), TestHost().c_str());
    EXPECT_EQ(second.Start(), 0);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
}

TEST_F(VaneListenTest, StartOnARunningListenerFailsAndTheThreadGoesOn)
{
    ASSERT_EQ(manager->EnsureShutdownEvent(), 0);
    VaneListen listener(manager.get());
    listener.SetAddress(0, TestHost().c_str());
    ASSERT_EQ(listener.Start(), 1);
    const int port = listener.BoundPort();
    WSASetLastError(0);
    EXPECT_EQ(listener.Start(), 0);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(listener.BoundPort(), port);
    Client client(port);
    ASSERT_TRUE(client.Connected());
    EXPECT_TRUE(WaitUntil([&] { return notify->connected == 1; }));
    listener.Stop();
    manager->Disconnect(nullptr, 1, nullptr);
}

// Two threads starting one listener at once: one listens, the other is told
// that it already does, as a second Start is.
TEST_F(VaneListenTest, ConcurrentStartsGiveOneListener)
{
    ASSERT_EQ(manager->EnsureShutdownEvent(), 0);
    for (int round = 0; round < 300; ++round) {
        VaneListen listener(manager.get());
        listener.SetAddress(0, TestHost().c_str());
        std::atomic<int> ready{0};
        int32_t results[2] = {};
        int errors[2] = {};
        auto start = [&](int i) {
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            WSASetLastError(0);
            results[i] = listener.Start();
            errors[i] = WSAGetLastError();
        };
        std::thread a(start, 0), b(start, 1);
        a.join();
        b.join();
        ASSERT_EQ(results[0] + results[1], 1) << "round " << round;
        EXPECT_EQ(errors[results[0] == 1 ? 1 : 0], WSAEINVAL) << "round " << round;
        EXPECT_NE(listener.BoundPort(), 0);
    }
}

// Out of descriptors, the queued connections cannot be taken: the thread
// waits instead of spinning, and takes them once descriptors are free again.
TEST_F(VaneListenTest, AtTheDescriptorLimitTheThreadRestsAndRecovers)
{
    ASSERT_EQ(manager->EnsureShutdownEvent(), 0);
    VaneListen listener(manager.get());
    listener.SetAddress(0, TestHost().c_str());
    ASSERT_EQ(listener.Start(), 1);
    sockaddr_in to = AddressOf(listener);
    // Every socket is made before the limit: connecting needs no further
    // descriptor. At the limit nothing of the fixture is touched: the
    // sanitizers' own checks of an object need a descriptor.
    std::atomic<int>& connected = notify->connected;
    std::vector<int> clients(61);
    for (int& s : clients)
        ASSERT_GE(s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), 0);
    rlimit saved{};
    ASSERT_TRUE(LeaveDescriptors(0, &saved)); // every number below the limit is taken
    ASSERT_EQ(dup(0), -1);

    for (size_t i = 0; i + 1 < clients.size(); ++i)
        ASSERT_EQ(connect(clients[i], reinterpret_cast<sockaddr*>(&to), sizeof to), 0) << i;
    const double share = nettest::CpuShareOver(std::chrono::seconds(2));
    RecordProperty("cpu_share_at_limit_percent", std::to_string(share * 100));
    EXPECT_LT(share, 0.05) << "the listening thread spins";
    EXPECT_EQ(connected.load(), 0);

    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    for (size_t i = 0; i + 1 < clients.size(); ++i)
        close(clients[i]);
    ASSERT_EQ(connect(clients.back(), reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_GT(send(clients.back(), "<CTICMD>late</CTICMD>\r\n", 23, MSG_NOSIGNAL), 0);
    EXPECT_TRUE(WaitUntil([&] { return notify->Received().find("late") != std::string::npos; }));
    close(clients.back());
    listener.Stop();
    manager->Disconnect(nullptr, 1, nullptr);
}

// One descriptor left: accept takes it, and the connection has none for its
// own events. The client is closed, no thread is left that nothing can end,
// and a client is served once descriptors are free.
TEST_F(VaneListenTest, ConnectionWithoutDescriptorsForItsEventsIsClosed)
{
    ASSERT_EQ(manager->EnsureShutdownEvent(), 0);
    VaneListen listener(manager.get());
    listener.SetAddress(0, TestHost().c_str());
    ASSERT_EQ(listener.Start(), 1);
    sockaddr_in to = AddressOf(listener);
    const int early = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); // made before the limit
    ASSERT_GE(early, 0);
    rlimit saved{};
    ASSERT_TRUE(LeaveDescriptors(1, &saved)); // enough for accept alone
    ASSERT_EQ(connect(early, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    pollfd p{early, POLLIN, 0};
    char c;
    EXPECT_TRUE(poll(&p, 1, nettest::kWaitMs) == 1 && recv(early, &c, 1, 0) <= 0) << "the client is closed";
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    close(early);
    EXPECT_EQ(notify->connected, 0);
    Client late(listener.BoundPort());
    ASSERT_TRUE(late.Send("<CTICMD>late</CTICMD>\r\n"));
    EXPECT_TRUE(WaitUntil([&] { return notify->Received().find("late") != std::string::npos; }));
    listener.Stop();
    manager->Disconnect(nullptr, 1, nullptr); // hung for ever on a connection without events
    EXPECT_EQ(manager->ConnectionCount(), 0u);
}

TEST_F(VaneListenTest, RejectedConnectionIsClosedAndTheListenerGoesOn)
{
    ASSERT_EQ(manager->ListenStart(0, TestHost().c_str(), 0), 1);
    const int port = manager->Listener()->BoundPort();
    manager->SetRejectConnections(1);
    {
        Client refused(port);
        EXPECT_TRUE(refused.SeesEnd());
    }
    EXPECT_EQ(notify->connected, 0);
    manager->SetRejectConnections(0);
    Client accepted(port);
    EXPECT_TRUE(WaitUntil([&] { return notify->connected == 1; }));
    manager->ListenStop();
    EXPECT_EQ(manager->Listener(), nullptr);
}

TEST_F(VaneListenTest, StarAddressListensEverywhereAndExitEndsAll)
{
    ASSERT_EQ(manager->ListenStart(0, "*", 0), 1);
    Client client(manager->Listener()->BoundPort());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(WaitUntil([&] { return notify->connected == 1; }));
    EXPECT_EQ(manager->VaneExit(nullptr), 0);
    EXPECT_EQ(manager->Listener(), nullptr);
    EXPECT_EQ(manager->ConnectionCount(), 0u);
    EXPECT_TRUE(client.SeesEnd());
}

// How the client saw its connection end, once it has read all that came:
// 0 an orderly end, otherwise the error (ECONNRESET for a reset); -1 when
// it did not end.
int EndSeenBy(int client)
{
    std::vector<char> buffer(65536);
    for (;;) {
        pollfd p{client, POLLIN, 0};
        if (poll(&p, 1, nettest::kWaitMs) != 1)
            return -1;
        const ssize_t n = recv(client, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            return n == 0 ? 0 : errno;
    }
}

// Why the server lets go of a client: it holds the most past the served
// total, its send queue passed its cap, or it took nothing for the write wait.
enum class Cause { ForRoom, FullQueue, Stalled };

struct ResetCase {
    const char* name;
    int path; // 1 the socket server, 0 the listening thread
    Cause cause;
};

class ServedReset : public testing::TestWithParam<ResetCase> {};

INSTANTIATE_TEST_SUITE_P(BothPaths, ServedReset,
                         testing::Values(ResetCase{"ListeningThreadForRoom", 0, Cause::ForRoom},
                                         ResetCase{"ListeningThreadFullQueue", 0, Cause::FullQueue},
                                         ResetCase{"ListeningThreadStalled", 0, Cause::Stalled},
                                         ResetCase{"SocketServerForRoom", 1, Cause::ForRoom},
                                         ResetCase{"SocketServerFullQueue", 1, Cause::FullQueue},
                                         ResetCase{"SocketServerStalled", 1, Cause::Stalled}),
                         [](const testing::TestParamInfo<ResetCase>& info) { return info.param.name; });

// A client the server lets go of must see a reset, not an orderly end that
// reads as if the server had finished. The client sends nothing once the
// server may reset it: a failed send would take the reset's error.
TEST_P(ServedReset, ReachesTheClientAsAReset)
{
    const ResetCase& c = GetParam();
    nettest::AnsweringVane manager;
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), c.path), 1);
    const int port = c.path == 1 ? manager.SocketServer()->BoundPort() : manager.Listener()->BoundPort();
    const int client = nettest::ConnectClient(port, 4096);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(WaitUntil([&] { return manager.RunningCount() == 1; }));
    const std::string mib(1024 * 1024, 'b');
    switch (c.cause) {
    case Cause::ForRoom: {
        // Half a line of 1 MiB held, then the total falls below it and one
        // more byte makes the server look. Nothing waits to go out: an
        // orderly end would reach the client at once.
        const std::string half = "<l p=\"" + mib;
        ASSERT_EQ(send(client, half.data(), half.size(), 0), ssize_t(half.size()));
        ASSERT_TRUE(WaitUntil([&] { return manager.ServedBytes()->Held() > int64_t(mib.size()); }));
        manager.ServedBytes()->SetLimit(512 * 1024);
        ASSERT_EQ(send(client, "l", 1, 0), 1);
        break;
    }
    case Cause::FullQueue:
        // More than the 8 MiB a send queue takes, to a client that reads nothing.
        for (int i = 0; i < 16; ++i)
            manager.SendToAll(nullptr, mib.data(), uint32_t(mib.size()), 0);
        break;
    case Cause::Stalled:
        if (c.path == 1)
            manager.SocketServer()->SetWriteWaitMs(200);
        else
            manager.SetServedWriteWaitMs(200);
        // More than the system's send buffer takes (up to 4 MiB), less than the cap.
        for (int i = 0; i < 6; ++i)
            manager.SendToAll(nullptr, mib.data(), uint32_t(mib.size()), 0);
        break;
    }
    // The client reads only once the server has let go of it: reading would
    // end the stall.
    ASSERT_TRUE(WaitUntil([&] { return manager.RunningCount() == 0; }));
    EXPECT_EQ(EndSeenBy(client), ECONNRESET);
    close(client);
    EXPECT_TRUE(WaitUntil([&] { return manager.ConnectionCount() == 0; }));
}

// Clients that send lines that never end and connect again at once when
// reset keep the total full and the system's queue long; a new client
// still gets in and is answered, and the total holds.
TEST(VaneListenRoom, ANewClientGetsInBesideClientsThatReconnectAtOnce)
{
    nettest::AnsweringVane manager;
    manager.ServedBytes()->SetLimit(16 * 1024 * 1024);
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 0), 1);
    const std::string port = std::to_string(manager.Listener()->BoundPort());
    nettest::LineClients endless({"endless", TestHost(), port, "60", "4", "1"});
    ASSERT_EQ(endless.WaitFor("ready", nettest::kWaitMs), "ready");
    ASSERT_TRUE(WaitUntil([&] { return !manager.Log().empty(); })) << "no reset: the total was never full";
    const int fresh = nettest::ConnectClient(std::stoi(port));
    ASSERT_GE(fresh, 0);
    EXPECT_GE(nettest::AnswerTime(fresh), 0);
    close(fresh);
    const std::string result = endless.WaitFor("endless", nettest::kWaitMs);
    EXPECT_GT(std::stol(nettest::Field(result, "resets")), 0) << result;
    ASSERT_EQ(endless.WaitFor("closed", nettest::kWaitMs), "closed");
    EXPECT_TRUE(WaitUntil([&] { return manager.ServedBytes()->Held() == 0; })) << manager.ServedBytes()->Held();
}

} // namespace
