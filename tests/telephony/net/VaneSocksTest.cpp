// Tests of the SOCKS5 handshake against a scripted proxy and, when installed, microsocks.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneMessageOut.h"
#include "telephony/net/VaneSocks.h"
#include "telephony/net/WinsockError.h"
#include "tests/fakes/socks/FakeSocksServer.h"
#include "tests/telephony/net/NetTestSupport.h"
#include "tests/telephony/net/RecordingNotify.h"

using fakesocks::Bytes;
using fakesocks::FakeSocksServer;
namespace scenario = fakesocks::scenario;
using nettest::RecordingNotify;
using nettest::WaitUntil;

// Passed to posix_spawn below, so the spawned proxy gets the test process's environment.
extern char** environ;

namespace {

// Connection type whose SOCKS wait is cut to 300 ms, so a proxy that never answers ends the
// handshake quickly.
class ShortWaitCon : public VaneCon {
protected:
    uint32_t SocksWaitMs() const override { return 300; }
};

// Proxied connections through the manager; they must all be gone at the end.
class ProxyVane : public nettest::TestVane {
public:
    explicit ProxyVane(VaneNotify* notify, bool shortWait = false) : TestVane(notify), m_shortWait(shortWait) {}
    // With m_shortWait set, each new connection is a ShortWaitCon; otherwise the base Vane builds
    // its usual connection.
    VaneCon* CreateCon() override { return m_shortWait ? new ShortWaitCon : Vane::CreateCon(); }
    int32_t ConnectVia(const std::string& proxyHost, int proxyPort, const std::string& target, int port)
    {
        // Sends the target host and port through the given proxy; the return value is the Windows
        // Sockets code the tests compare, with 0 meaning the handshake succeeded.
        return Connect(target.c_str(), port, nullptr, proxyHost.c_str(), proxyPort, 1);
    }
    bool AllGone()
    {
        // Asks the manager to disconnect with no name given, then polls until ConnectionCount
        // reaches zero; the result is false if WaitUntil gives up first, which reveals a leftover
        // connection.
        Disconnect(nullptr, 0, nullptr);
        return WaitUntil([this] { return ConnectionCount() == 0; });
    }

private:
    bool m_shortWait;
};

TEST(VaneSocksMessages, ConnectRequestCarriesDomainAndPortHighByteFirst)
{
    // Worked example: 7202 is 0x1C22, so the port goes out as 0x1C then 0x22. The bytes 5, 1, 0, 3
    // are the SOCKS5 version, the connect command, a reserved byte and the domain-name address
    // type, followed by the length 11. The total is 4 + 1 + 11 + 2 = 18 bytes.
    const std::string request = VaneSocks::ConnectRequest("cti.example", 7202);
    EXPECT_EQ(request, Bytes({5, 1, 0, 3, 11}) + "cti.example" + Bytes({0x1C, 0x22}));
    EXPECT_EQ(request.size(), 18u);
    EXPECT_EQ(VaneSocks::Greeting(), Bytes({5, 1, 0}));
    // The domain length fits in one byte, so 255 characters is the longest name accepted; 256
    // characters, or an empty name, yields an empty request instead.
    EXPECT_EQ(VaneSocks::ConnectRequest(std::string(255, 'h'), 1).size(), 4u + 1 + 255 + 2);
    EXPECT_EQ(VaneSocks::ConnectRequest(std::string(256, 'h'), 1), "");
    EXPECT_EQ(VaneSocks::ConnectRequest("", 1), "");
}

TEST(VaneSocksMessages, ReplyCodesMapToWindowsSocketsErrors)
{
    // Code 0 is success. Codes 3, 4 and 6 each get their own error, and every other code tried
    // here, including 255, maps to WSAECONNREFUSED.
    const std::pair<int, int32_t> rows[] = {{0, 0},    {1, WSAECONNREFUSED}, {2, WSAECONNREFUSED},
                                            {3, WSAENETUNREACH}, {4, WSAEHOSTUNREACH}, {5, WSAECONNREFUSED},
                                            {6, WSAETIMEDOUT},   {7, WSAECONNREFUSED}, {255, WSAECONNREFUSED}};
    for (auto [code, result] : rows)
        EXPECT_EQ(VaneSocks::ResultOfReply(uint8_t(code)), result) << "code " << code;
}

// One scripted proxy conversation, the suffix used for its test name, and the value ConnectVia
// must return.
struct Dialogue {
    const char* name;
    std::vector<fakesocks::Step> script;
    int32_t result;
};

class VaneSocksDialogue : public testing::TestWithParam<Dialogue> {};

TEST_P(VaneSocksDialogue, EndsWithTheProxysAnswer)
{
    FakeSocksServer proxy(GetParam().script);
    auto* notify = new RecordingNotify;
    {
        ProxyVane manager(notify);
        EXPECT_EQ(manager.ConnectVia(proxy.Host(), proxy.Port(), "cti.example", 7202), GetParam().result);
        // Whatever the outcome, the first three bytes the proxy received must be the greeting,
        // which offers only the no-authentication method.
        EXPECT_EQ(proxy.Transcript().substr(0, 3), Bytes({5, 1, 0}));
        // A refused handshake never reaches the real notify object.
        if (GetParam().result != 0) {
            EXPECT_FALSE(notify->Attached());
            EXPECT_EQ(notify->Received(), "");
        }
        EXPECT_TRUE(manager.AllGone());
    }
    // notify is released only after the inner block has destroyed the manager.
    Release(notify);
}

// The lambda turns each row's name into the test suffix. ChoosesMethod(2) picks user/password and
// 0xFF means no acceptable method; the client offered neither, so both are refused.
// RefusesAndCloses checks that a close after a refusal keeps the refusal's specific code.
INSTANTIATE_TEST_SUITE_P(
    Proxy, VaneSocksDialogue,
    testing::Values(Dialogue{"method_reply_in_two_blocks", scenario::MethodReplyInTwoBlocks(), 0},
                    Dialogue{"asks_for_user_and_password", scenario::ChoosesMethod(2), WSAECONNREFUSED},
                    Dialogue{"no_acceptable_method", scenario::ChoosesMethod(0xFF), WSAECONNREFUSED},
                    Dialogue{"not_version_5", scenario::NotVersion5(), WSAECONNREFUSED},
                    Dialogue{"general_failure", scenario::ConnectRefused(1), WSAECONNREFUSED},
                    Dialogue{"network_unreachable", scenario::ConnectRefused(3), WSAENETUNREACH},
                    Dialogue{"host_unreachable", scenario::ConnectRefused(4), WSAEHOSTUNREACH},
                    Dialogue{"refused_by_target", scenario::ConnectRefused(5), WSAECONNREFUSED},
                    Dialogue{"ttl_expired", scenario::ConnectRefused(6), WSAETIMEDOUT},
                    Dialogue{"refusal_then_close_keeps_the_code", scenario::RefusesAndCloses(4), WSAEHOSTUNREACH},
                    Dialogue{"closed_after_greeting", scenario::ClosesAfterGreeting(), WSAECONNREFUSED},
                    Dialogue{"short_reply_then_close", scenario::ShortReplyThenClose(), WSAECONNREFUSED},
                    Dialogue{"unknown_address_type_0", scenario::UnknownAddressType(0), WSAECONNREFUSED},
                    Dialogue{"unknown_address_type_2", scenario::UnknownAddressType(2), WSAECONNREFUSED},
                    Dialogue{"unknown_address_type_7", scenario::UnknownAddressType(7), WSAECONNREFUSED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VaneSocks, AcceptedHandshakeHandsTheStreamToTheRealNotify)
{
    // The scenario completes the handshake and then sends this line as the server's own data.
    FakeSocksServer proxy(scenario::Accepting("<CTICMD>hello</CTICMD>\r\n"));
    auto* notify = new RecordingNotify;
    {
        ProxyVane manager(notify);
        ASSERT_EQ(manager.ConnectVia(proxy.Host(), proxy.Port(), "cti.example", 7202), 0);
        EXPECT_EQ(proxy.RequestedHost(), "cti.example");
        EXPECT_EQ(proxy.RequestedPort(), 7202);
        // The proxy must have received exactly the greeting followed by the connect request, and
        // nothing more, before it starts sending data.
        EXPECT_EQ(proxy.Transcript(), VaneSocks::Greeting() + VaneSocks::ConnectRequest("cti.example", 7202));
        // The server's first bytes came in the reply's block: none is lost.
        EXPECT_TRUE(WaitUntil([&] { return notify->Received() == "<CTICMD>hello</CTICMD>\r\n"; }))
            << notify->Received();
        EXPECT_TRUE(notify->Attached());
        EXPECT_TRUE(manager.AllGone());
    }
    Release(notify);
}

TEST(VaneSocks, BoundAddressInALaterBlockIsNotTakenForServerData)
{
    // The connect reply arrives in pieces, so its bound address comes in a later block. Only
    // "first line\n" may reach notify, which shows the handshake consumes the remaining reply
    // bytes instead of passing them on.
    FakeSocksServer proxy(scenario::ConnectReplyInPieces("first line\n"));
    auto* notify = new RecordingNotify;
    {
        ProxyVane manager(notify);
        ASSERT_EQ(manager.ConnectVia(proxy.Host(), proxy.Port(), "cti.example", 7202), 0);
        EXPECT_TRUE(WaitUntil([&] { return notify->Received() == "first line\n"; })) << notify->Received();
        EXPECT_TRUE(manager.AllGone());
    }
    Release(notify);
}

TEST(VaneSocks, SilentProxyTimesOutWithAnError)
{
    FakeSocksServer proxy(scenario::Silent());
    auto* notify = new RecordingNotify;
    {
        // true selects ShortWaitCon, so the silent proxy causes WSAETIMEDOUT after 300 ms.
        ProxyVane manager(notify, true);
        EXPECT_EQ(manager.ConnectVia(proxy.Host(), proxy.Port(), "cti.example", 7202), WSAETIMEDOUT);
        EXPECT_FALSE(notify->Attached());
        EXPECT_TRUE(manager.AllGone());
    }
    Release(notify);
}

TEST(VaneSocks, UnreachableProxyGivesTheSocketError)
{
    nettest::TestVane manager;
    // A port nobody listens on: the test peer's port once it has gone.
    int port;
    {
        nettest::LoopbackPeer gone;
        port = gone.Port();
    }
    // The proxy address is the test host at the freed port. The refused connect comes back as
    // WSAECONNREFUSED, and no connection remains counted.
    EXPECT_EQ(manager.Connect("cti.example", 7202, nullptr, nettest::TestHost().c_str(), port, 1), WSAECONNREFUSED);
    EXPECT_EQ(manager.ConnectionCount(), 0u);
}

TEST(VaneSocks, TooLongTargetIsRefusedWithoutAsking)
{
    FakeSocksServer proxy(scenario::Accepting());
    nettest::TestVane manager;
    // A 256-character target cannot be encoded, so Connect returns WSAEINVAL; the empty transcript
    // shows no bytes reached the proxy.
    EXPECT_EQ(manager.Connect(std::string(256, 'h').c_str(), 7202, nullptr, proxy.Host().c_str(), proxy.Port(), 1),
              WSAEINVAL);
    EXPECT_EQ(proxy.Transcript(), "");
}

// microsocks (Debian package microsocks) as the real proxy.
class RealProxy {
public:
    // Finds a free port by opening and closing a loopback peer, then starts the proxy on the test
    // host at that port, with any extra arguments appended.
    RealProxy(const std::vector<std::string>& extra)
    {
        {
            nettest::LoopbackPeer probe; // a free port on the test net
            m_port = probe.Port();
        }
        std::vector<std::string> args = {"microsocks", "-i", nettest::TestHost(), "-p", std::to_string(m_port)};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdin, stdout and stderr are all opened on /dev/null, so the proxy reads
        // nothing and its output never mixes with the test output.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // If the spawn fails, m_pid is set to -1, which makes Ready return false and makes the
        // destructor skip kill and waitpid.
        if (posix_spawn(&m_pid, "/usr/bin/microsocks", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RealProxy()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // waitpid reaps the terminated child, so no zombie process outlives the test.
            waitpid(m_pid, nullptr, 0);
        }
    }
    static bool Installed() { return access("/usr/bin/microsocks", X_OK) == 0; }
    // True once the proxy accepts connections.
    bool Ready()
    {
        // Each poll opens a fresh socket and closes it whether or not the connect worked; a
        // successful connect means the proxy is listening.
        return m_pid > 0 && WaitUntil([this] {
            const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(m_port));
            inet_pton(AF_INET, nettest::TestHost().c_str(), &a.sin_addr);
            const bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(s);
            return up;
        });
    }
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

TEST(VaneSocksRealProxy, CarriesTheConversationBothWays)
{
    if (!RealProxy::Installed())
        GTEST_SKIP() << "microsocks is not installed";
    // No extra arguments means the proxy requires no authentication.
    RealProxy proxy({});
    ASSERT_TRUE(proxy.Ready());
    nettest::LoopbackPeer server;
    auto* notify = new RecordingNotify;
    {
        ProxyVane manager(notify);
        ASSERT_EQ(manager.ConnectVia(nettest::TestHost(), proxy.Port(), server.Host(), server.Port()), 0);
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(server.Write("from the server\r\n"));
        EXPECT_TRUE(WaitUntil([&] { return notify->Received() == "from the server\r\n"; })) << notify->Received();
        // And back through the real notify object's connection.
        VaneCon* con = notify->GetSafeVaneCon();
        ASSERT_NE(con, nullptr);
        auto* message = new VaneMessageOut;
        // 15 is the byte length of "from the client", and the server must read exactly those 15
        // bytes.
        message->SetData("from the client", 15);
        EXPECT_EQ(con->SendMsg(message), 0);
        Release(con);
        EXPECT_EQ(server.Read(15), "from the client");
        EXPECT_TRUE(manager.AllGone());
    }
    Release(notify);
}

TEST(VaneSocksRealProxy, ProxyWantingAPasswordRefuses)
{
    if (!RealProxy::Installed())
        GTEST_SKIP() << "microsocks is not installed";
    // These arguments make the proxy demand a user name and password. The greeting offers only
    // no-authentication, so the handshake fails with WSAECONNREFUSED, the same result as the
    // asks_for_user_and_password script.
    RealProxy proxy({"-u", "operator", "-P", "secret"});
    ASSERT_TRUE(proxy.Ready());
    nettest::LoopbackPeer server;
    auto* notify = new RecordingNotify;
    {
        ProxyVane manager(notify);
        EXPECT_EQ(manager.ConnectVia(nettest::TestHost(), proxy.Port(), server.Host(), server.Port()),
                  WSAECONNREFUSED);
        EXPECT_TRUE(manager.AllGone());
    }
    Release(notify);
}

} // namespace
