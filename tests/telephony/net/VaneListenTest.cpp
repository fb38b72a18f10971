// Tests of the listening thread with real TCP clients on the test net.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneListen.h"
#include "telephony/net/WinsockError.h"
#include "tests/telephony/net/NetTestSupport.h"
#include "tests/telephony/net/RecordingNotify.h"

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

} // namespace
