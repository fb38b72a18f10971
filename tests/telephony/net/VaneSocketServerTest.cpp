// Tests of the socket server: message cutting by protocol, the HTTP rules, and real clients.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include "telephony/net/VaneFraming.h"
#include "telephony/net/VaneMessageOut.h"
#include "telephony/net/VaneSocketServer.h"
#include "telephony/net/VaneThreadPool.h"
#include "telephony/net/VaneSocketServerCon.h"
#include "tests/telephony/net/LineClients.h"
#include "tests/telephony/net/LineServer.h"
#include "tests/telephony/net/NetTestSupport.h"
#include "tests/telephony/net/RecordingNotify.h"

using nettest::AnswerTime;
using nettest::AnsweringFraming;
using nettest::AnsweringVane;
using nettest::ConnectClient;
using nettest::RecordingNotify;
using nettest::TestHost;
using nettest::WaitUntil;

namespace {

// A pool whose workers only record the messages dispatched to them.
class RecordingPool : public VaneThreadPool {
public:
    // The workers are started at once, so messages that ProcessReadBuffer dispatches in these
    // tests are taken without further setup.
    RecordingPool() : VaneThreadPool(nullptr) { Start(); }
    // Waits for the workers to stop before m_mutex and m_messages are destroyed; several tests
    // have already called this themselves before reading Messages.
    ~RecordingPool() override { WaitForShutdownToComplete(); }
    // Returns a sorted copy, taken under the lock. More than one worker may append, so arrival
    // order is not fixed, and each CutRow lists its messages sorted to match: "<a>1</a>\n" sorts
    // before "<b>2</b>\n".
    std::vector<std::string> Messages()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> sorted = m_messages;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    // Taken under the same lock, so WaitUntil can poll it from the test thread while workers
    // append.
    size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_messages.size();
    }

protected:
    class Worker : public WorkerThread {
    public:
        Worker(RecordingPool& pool) : WorkerThread(pool), m_pool(pool) {}
        // Only kReadCompleted events are recorded, copied as GetUsed bytes so that binary frames
        // such as 0xEF...0xEE keep every byte. Every event's socket reference is dropped here. The
        // buffer is released only when one came, since closing events may carry none.
        void Process(void* key, uint32_t type, CIOBuffer* buffer) override
        {
            if (type == kReadCompleted) {
                std::lock_guard lock(m_pool.m_mutex);
                // The (pointer, length) constructor copies embedded zero or high bytes as they
                // are, instead of stopping at a terminator.
                m_pool.m_messages.emplace_back(buffer->GetBuffer(), buffer->GetUsed());
            }
            Release(static_cast<CSocketServer::Socket*>(key));
            if (buffer)
                Release(buffer);
        }
        RecordingPool& m_pool;
    };
    // The pool builds its workers through this, so every worker is a recording one.
    WorkerThread* CreateWorkerThread() override { return new Worker(*this); }

private:
    // Guards m_messages, which worker threads append to and the test thread reads.
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

// Builds a byte string from ints, each narrowed to char, so that bytes such as 0xEF can stand in a
// row without escapes in a literal.
std::string B(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += char(b);
    return s;
}

struct CutRow {
    const char* name;
    // -1 leaves the protocol unset, which is the server's default as ProtocolSettingAndHttpRules
    // shows.
    int32_t protocol;
    std::string input;
    std::vector<std::string> messages; // in sorted order
    // "-" means ProcessReadBuffer must return null after the last read; anything else is the exact
    // content of the buffer it returns.
    std::string kept;                  // what stays to be read into; "-" for a new buffer
    std::vector<std::string> later = {}; // further reads, each into the buffer given back
};

class VaneSocketServerCut : public testing::TestWithParam<CutRow> {};

TEST_P(VaneSocketServerCut, DispatchesCompleteMessages)
{
    RecordingPool pool;
    // The fifth argument is the usual buffer size: ReadBufferGrowsShrinks… passes 8 and gets
    // buffers with GetSize 8 back.
    VaneSocketServer server("", 0, 10, 10, 25001, &pool, 1);
    server.SetProtocol(GetParam().protocol);
    // -1 as the descriptor: here ProcessReadBuffer is fed by hand, and no row makes the server
    // write to the peer.
    auto* socket = new CSocketServer::Socket(server, -1);
    CIOBuffer* next = nullptr;
    std::vector<std::string> reads{GetParam().input};
    reads.insert(reads.end(), GetParam().later.begin(), GetParam().later.end());
    for (const std::string& read : reads) {
        // The first read goes into a fresh buffer; each later read goes into the buffer the
        // previous call returned, just as the server reads into what it kept.
        CIOBuffer* buffer = next ? next : server.Allocate();
        // AddData appends after the kept bytes, so the cut sees the unfinished rest and the new
        // read as one run.
        buffer->AddData(read.data(), read.size());
        next = server.ProcessReadBuffer(socket, buffer);
        // Drops the test's reference to the buffer just processed; only the returned one, if any,
        // carries on.
        Release(buffer);
    }
    if (GetParam().kept == "-") {
        EXPECT_EQ(next, nullptr);
    } else {
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(std::string(next->GetBuffer(), next->GetUsed()), GetParam().kept);
        Release(next);
    }
    // Workers handle dispatched messages on their own threads, so the test waits for at least as
    // many as the row expects, and shutdown then lets any extra message show up in the comparison.
    EXPECT_TRUE(WaitUntil([&] { return pool.Count() >= GetParam().messages.size(); }));
    // Stops the workers before comparing, so none can still append while Messages copies the list.
    pool.WaitForShutdownToComplete();
    EXPECT_EQ(pool.Messages(), GetParam().messages);
    // Released only after the pool has stopped, because each dispatched event referred to this
    // socket.
    Release(socket);
}

// 256 bytes: the body length that the two length bytes 0x01 0x00 give (0x0100 = 256) in the record
// rows; with one byte fewer the record is incomplete and is kept whole.
const std::string kBody256(256, 'r');

// Rows over several reads trace the cut across buffers. In protocol_told_in_a_later_read, "<ab"
// alone stays unsent; then "c\nd" makes "<abc\n", which is dispatched, and "d" is kept. In
// line_over_three_reads, "<a" + "bc" + "d>\n<e" gives one line "<abcd>\n" and keeps "<e". Test
// names come from the rows' name fields.
INSTANTIATE_TEST_SUITE_P(
    Rows, VaneSocketServerCut,
    testing::Values(
        CutRow{"two_text_lines", -1, "<a>1</a>\n<b>2</b>\n", {"<a>1</a>\n", "<b>2</b>\n"}, "-"},
        CutRow{"line_and_a_rest", -1, "<a>\n<b", {"<a>\n"}, "<b"},
        CutRow{"text_without_lt_is_never_cut", -1, "abc\ndef\n", {}, "abc\ndef\n"},
        CutRow{"binary_frame_and_next_start", -1, B({0xEF, 1, 2, 0xEE, 0xEF, 3}), {B({0xEF, 1, 2, 0xEE})},
               B({0xEF, 3})},
        CutRow{"too_short_to_look_at", -1, "<\n", {}, "<\n"},
        CutRow{"http_body_incomplete", 3, "POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\n1234", {},
               "POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\n1234"},
        CutRow{"http_body_complete", 3, "POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\n1234567890",
               {"POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\n1234567890"}, "-"},
        CutRow{"http_without_version_ends_at_line", 3, "GET /x\r\n", {"GET /x\r\n"}, "-"},
        CutRow{"http_headers_not_ended", 3, "GET /x HTTP/1.1\r\nHost: a\r\n", {}, "GET /x HTTP/1.1\r\nHost: a\r\n"},
        CutRow{"record_with_two_length_bytes", 4, B({0x30, 0x82, 0x01, 0x00}) + kBody256 + "xy",
               {B({0x30, 0x82, 0x01, 0x00}) + kBody256}, "xy"},
        CutRow{"record_one_byte_short", 4, B({0x30, 0x82, 0x01, 0x00}) + kBody256.substr(1), {},
               B({0x30, 0x82, 0x01, 0x00}) + kBody256.substr(1)},
        CutRow{"record_with_length_in_second_byte", 4, B({0x30, 0x05}) + "12345", {B({0x30, 0x05}) + "12345"}, "-"},
        CutRow{"line_over_three_reads", -1, "<a", {"<abcd>\n"}, "<e", {"bc", "d>\n<e"}},
        CutRow{"protocol_told_in_a_later_read", -1, "<ab", {"<abc\n"}, "d", {"c\nd"}},
        CutRow{"frame_ends_before_the_byte_that_tells", -1, B({'x', 0xEE}), {B({'x', 0xEE})}, B({0xEF}),
               {B({0xEF})}},
        CutRow{"lines_after_a_rest_keep_the_protocol", -1, "<a>\n<b", {"<a>\n", "<bc>\n", "d\n"}, "e",
               {"c>\nd\ne"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VaneSocketServer, ProtocolSettingAndHttpRules)
{
    VaneSocketServer server("", 0, 10, 10, 25001, nullptr, 1);
    EXPECT_EQ(server.Protocol(), -1);
    // Only the first SetProtocol takes hold: after 4, the calls with 2 and 5 leave Protocol() at
    // 4.
    server.SetProtocol(4);
    server.SetProtocol(2);
    server.SetProtocol(5);
    EXPECT_EQ(server.Protocol(), 4);

    // As asserted here, a request line without a version already counts as complete headers, while
    // one naming HTTP/1.0 still waits for more.
    EXPECT_TRUE(VaneSocketServer::HasHttpHeaders("GET /\r\n"));
    EXPECT_FALSE(VaneSocketServer::HasHttpHeaders("GET / HTTP/1.0\r\n"));
    // The field name is matched with case, so "expect:" is not found, and an empty value counts as
    // absent.
    EXPECT_EQ(VaneSocketServer::GetHttpField("A: 1\r\nExpect: 100-Continue\r\n", "Expect: ", "\r"), "100-Continue");
    EXPECT_EQ(VaneSocketServer::GetHttpField("expect: x\r\n", "Expect: ", "\r"), std::nullopt);
    EXPECT_EQ(VaneSocketServer::GetHttpField("Expect: \r\n", "Expect: ", "\r"), std::nullopt);
    // The value 100-continue is compared without case but must match exactly, so "100-continued"
    // does not count.
    EXPECT_TRUE(VaneSocketServer::IsExpectContinue("P / HTTP/1.1\r\nExpect: 100-CONTINUE\r\n\r\n"));
    EXPECT_FALSE(VaneSocketServer::IsExpectContinue("P / HTTP/1.1\r\nExpect: 100-continued\r\n\r\n"));
    // A Content-Length that is not a number leaves the request complete at its blank line; spaces
    // before the digits are skipped, so 2 body bytes are needed and 1 is too few.
    EXPECT_TRUE(VaneSocketServer::IsHttpComplete("P / HTTP/1.1\r\nContent-Length: abc\r\n\r\n"));
    EXPECT_TRUE(VaneSocketServer::IsHttpComplete("P / HTTP/1.1\r\nContent-Length:    2\r\n\r\nxy"));
    EXPECT_FALSE(VaneSocketServer::IsHttpComplete("P / HTTP/1.1\r\nContent-Length:    2\r\n\r\nx"));
}

// A buffer grows while a message fills it, goes back to the usual size
// once the long message is handed on, and past the cut-off loses its bytes
// but not the protocol found in them.
TEST(VaneSocketServer, ReadBufferGrowsShrinksAndIsEmptiedPastTheCutOff)
{
    RecordingPool pool;
    // A usual buffer size of 8 makes growth visible after a few bytes.
    VaneSocketServer server("", 0, 10, 10, 8, &pool, 1);
    auto* socket = new CSocketServer::Socket(server, -1);
    auto* full = server.Allocate();
    full->AddData("<bcdefgh", 8);
    // Eight bytes with no newline fill the buffer, so a buffer of double the size (16) comes back
    // holding the same bytes.
    CIOBuffer* bigger = server.ProcessReadBuffer(socket, full);
    Release(full);
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(bigger->GetSize(), 16u);
    EXPECT_EQ(std::string(bigger->GetBuffer(), bigger->GetUsed()), "<bcdefgh");

    // The buffer now holds "<bcdefghij\n<kl" (14 bytes). The line of 11 bytes is handed on, and
    // the remaining "<kl" goes into a new buffer of the usual 8 bytes.
    bigger->AddData("ij\n<kl", 6);
    CIOBuffer* usual = server.ProcessReadBuffer(socket, bigger);
    Release(bigger);
    ASSERT_NE(usual, nullptr);
    EXPECT_EQ(usual->GetSize(), 8u);
    EXPECT_EQ(std::string(usual->GetBuffer(), usual->GetUsed()), "<kl");
    // The user data carries the protocol found from the first bytes, so it survives into the new
    // buffer: 1 after a '<' line here, 0 after a leading 0xEF below.
    EXPECT_EQ(usual->GetUserData(), 1);
    Release(usual);
    EXPECT_TRUE(WaitUntil([&] { return pool.Count() == 1; }));
    EXPECT_EQ(pool.Messages(), std::vector<std::string>{"<bcdefghij\n"});

    // Each pair gives a first byte and the expected user data of the buffer returned; -1 stands
    // for no buffer coming back at all.
    for (const auto& [first, protocol] : {std::pair{'<', -1}, std::pair{char(0xEF), 0}}) {
        // One byte past kMaxBuffered, all 'x' apart from the first byte, so no message ends
        // anywhere in it.
        auto* huge = new CIOBuffer(VaneSocketServer::kMaxBuffered + 1);
        huge->Use(VaneSocketServer::kMaxBuffered + 1);
        std::fill_n(huge->GetBuffer(), huge->GetUsed(), 'x');
        huge->GetBuffer()[0] = first;
        CIOBuffer* next = server.ProcessReadBuffer(socket, huge);
        Release(huge);
        if (protocol == -1) {
            EXPECT_EQ(next, nullptr);
            continue;
        }
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetSize(), 8u);
        EXPECT_EQ(next->GetUsed(), 0u);
        EXPECT_EQ(next->GetUserData(), protocol);
        Release(next);
    }
    // With every buffer made here released and the pool stopped, the meter of held bytes must be
    // back at zero.
    pool.WaitForShutdownToComplete();
    EXPECT_EQ(server.HeldBytes(), 0);
    Release(socket);
}

TEST(VaneSocketServer, InterimAnswerOnEveryPassOverAnExpectingRequest)
{
    int pair[2];
    // A real socket pair, so that the interim answers the server writes to pair[0] can be read
    // from pair[1].
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    RecordingPool pool;
    VaneSocketServer server("", 0, 10, 10, 25001, &pool, 1);
    server.SetProtocol(3);
    auto* socket = new CSocketServer::Socket(server, pair[0]);
    // One buffer is reused for all three passes. AddData appends, so the server sees the head,
    // then head + "12", then head + "123456": three passes over an expecting request.
    auto* buffer = new CIOBuffer(25001);
    const std::string head = "PUT /f HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 6\r\n\r\n";
    for (const std::string& part : {head, std::string("12"), std::string("3456")}) {
        buffer->AddData(part.data(), part.size());
        CIOBuffer* next = server.ProcessReadBuffer(socket, buffer);
        // Buffers handed back are dropped; the next part still goes into the same buffer.
        if (next)
            Release(next);
    }
    Release(buffer);
    char answer[200] = {};
    const std::string one = "HTTP/1.1 100 Continue\r\n\r\n";
    std::string got;
    // Reads until three answers have come, or until the peer ends or fails.
    while (got.size() < 3 * one.size()) {
        const ssize_t n = recv(pair[1], answer, sizeof answer, 0);
        if (n <= 0)
            break;
        got.append(answer, size_t(n));
    }
    EXPECT_EQ(got, one + one + one);
    EXPECT_TRUE(WaitUntil([&] { return pool.Count() == 1; }));
    // Only the last pass completes the 6-byte body, so exactly one message is dispatched, with the
    // head and body joined.
    EXPECT_EQ(pool.Messages(), std::vector<std::string>{head + "123456"});
    Release(socket);
    close(pair[1]);
}

TEST(VaneThreadPool, EventsOtherThanClosingNeedABuffer)
{
    RecordingPool pool;
    VaneSocketServer server("", 0, 10, 10, 25001, &pool, 1);
    auto* socket = new CSocketServer::Socket(server, -1);
    try {
        // A read event with no buffer must be refused with an exception before the socket is
        // dispatched.
        pool.DoDispatch(socket, nullptr, VaneThreadPool::kReadCompleted);
        ADD_FAILURE() << "no exception";
    } catch (const CKitException& e) {
        EXPECT_EQ(e.Where(), "VaneThreadPool::DoDispatch()");
        EXPECT_STREQ(e.what(), "Unexpected: Only the ConnectionClosed and ConnectionClosing events can have a null pBuffer");
    }
    // The one reference is the one the test made with new, so the refused dispatch left the count
    // unchanged.
    EXPECT_EQ(socket->m_lRef.load(), 1) << "a refused event takes no reference";
    Release(socket);
}

// True only if the socket turns readable within kWaitMs and recv then gives 0 (an orderly close)
// or -1 (an error such as a reset). Data arriving, or a timeout, counts as not ended.
bool SeesEnd(int s)
{
    pollfd p{s, POLLIN, 0};
    char c;
    return poll(&p, 1, nettest::kWaitMs) == 1 && recv(s, &c, 1, 0) <= 0;
}

TEST(VaneSocketServerLive, ServesRealClientsThroughTheNotifyObjects)
{
    // Reference-counted, and released only after the manager's scope ends, so the server never
    // holds a freed notify object.
    auto* notify = new RecordingNotify;
    {
        nettest::TestVane manager(notify);
        // Port 0 lets the system choose a port; BoundPort reports the one chosen.
        ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
        ASSERT_NE(manager.SocketServer(), nullptr);
        const int port = manager.SocketServer()->BoundPort();
        const int client = ConnectClient(port);
        ASSERT_GE(client, 0);
        ASSERT_TRUE(WaitUntil([&] { return notify->connected == 1; }));
        sockaddr_in own{};
        socklen_t ownLength = sizeof own;
        // The client's own address and port are what the server must report as its peer.
        getsockname(client, reinterpret_cast<sockaddr*>(&own), &ownLength);
        EXPECT_EQ(std::string(notify->m_szPeerName), inet_ntoa(own.sin_addr));
        EXPECT_EQ(notify->m_lPeerPort, ntohs(own.sin_port));
        // Counted running right after its OnConnected, on the pool's thread.
        EXPECT_TRUE(WaitUntil([&] { return manager.RunningCount() == 1u; }));
        EXPECT_TRUE(notify->IsMessageBasedCon());

        const std::string lines = "<CTICMD>1</CTICMD>\r\n";
        ASSERT_EQ(send(client, lines.data(), lines.size(), 0), ssize_t(lines.size()));
        EXPECT_TRUE(WaitUntil([&] { return notify->Received() == lines; })) << notify->Received();

        // GetSafeVaneCon hands back a referenced connection, which is released once the reply has
        // been sent.
        VaneCon* con = notify->GetSafeVaneCon();
        ASSERT_NE(con, nullptr);
        auto* reply = new VaneMessageOut;
        reply->SetData("<CTICMD>ok</CTICMD>\r\n", 21);
        EXPECT_EQ(con->SendMsg(reply), 0);
        Release(con);
        char got[64] = {};
        // MSG_WAITALL makes recv wait for all 21 bytes of the reply, even if they arrive in
        // pieces.
        EXPECT_EQ(recv(client, got, 21, MSG_WAITALL), 21);
        EXPECT_STREQ(got, "<CTICMD>ok</CTICMD>\r\n");

        manager.SetRejectConnections(1);
        const int refused = ConnectClient(port);
        // While rejecting, either the connect fails or the accepted socket is ended at once; both
        // are accepted here.
        EXPECT_TRUE(refused < 0 || SeesEnd(refused));
        if (refused >= 0)
            close(refused);
        manager.SetRejectConnections(0);

        close(client);
        EXPECT_TRUE(WaitUntil([&] { return notify->disconnected == 1; }));
        EXPECT_TRUE(WaitUntil([&] { return manager.ConnectionCount() == 0; }));

        // A second client is still connected when VaneExit runs, so the exit must end open
        // connections and drop its socket server.
        const int second = ConnectClient(port);
        ASSERT_TRUE(WaitUntil([&] { return notify->connected == 2; }));
        EXPECT_EQ(manager.VaneExit(nullptr), 0);
        EXPECT_EQ(manager.SocketServer(), nullptr);
        EXPECT_EQ(manager.ConnectionCount(), 0u);
        EXPECT_TRUE(SeesEnd(second));
        close(second);
    }
    Release(notify);
}

// Past the held limit the connection with the largest unfinished message
// is reset and logged; a smaller unfinished one and new clients are served.
TEST(VaneSocketServerLive, PastTheHeldLimitTheLargestUnfinishedMessageGoes)
{
    AnsweringVane manager;
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
    VaneSocketServer* server = manager.SocketServer();
    // 768 KiB is 786432 bytes. The small line of 100006 bytes stays under it, and the test expects
    // the large line of 600006 bytes to push the total past it.
    server->SetHeldLimit(768 * 1024);
    const int port = server->BoundPort();
    const int small = ConnectClient(port), large = ConnectClient(port);
    ASSERT_GE(small, 0);
    ASSERT_GE(large, 0);
    ASSERT_TRUE(WaitUntil([&] { return manager.RunningCount() == 2; }));
    const std::string smallLine = "<s p=\"" + std::string(100 * 1000, 's');
    ASSERT_EQ(send(small, smallLine.data(), smallLine.size(), 0), ssize_t(smallLine.size()));
    // Waiting until the small line is held makes the large line arrive second, so the reset must
    // pick by size and not by age.
    ASSERT_TRUE(WaitUntil([&] { return server->HeldBytes() >= int64_t(smallLine.size()); }));
    const std::string largeLine = "<l p=\"" + std::string(600 * 1000, 'l');
    // MSG_NOSIGNAL keeps a write to a connection that has been reset from raising SIGPIPE and
    // ending the process; the count sent is not checked.
    send(large, largeLine.data(), largeLine.size(), MSG_NOSIGNAL); // the reset may cut it short

    EXPECT_TRUE(SeesEnd(large)) << "the largest holder kept its connection";
    ASSERT_TRUE(WaitUntil([&] { return !manager.Log().empty(); }));
    sockaddr_in own{};
    socklen_t ownLength = sizeof own;
    getsockname(large, reinterpret_cast<sockaddr*>(&own), &ownLength);
    // The log names the reset peer as address:port, the client's own side as getsockname gives it.
    const std::string peer = std::string(inet_ntoa(own.sin_addr)) + ":" + std::to_string(ntohs(own.sin_port));
    EXPECT_EQ(manager.Log().front().rfind("Connection " + peer + " reset:", 0), 0u) << manager.Log().front();
    EXPECT_NE(manager.Log().front().find("of an unfinished message"), std::string::npos);
    EXPECT_TRUE(WaitUntil([&] { return server->HeldBytes() <= server->HeldLimit(); })) << server->HeldBytes();

    // Ends the small line, so it can be answered; the reset connection's bytes were freed, not
    // this one's.
    ASSERT_EQ(send(small, "\"/>\n", 4, 0), 4);
    char got[8] = {};
    EXPECT_EQ(recv(small, got, 4, MSG_WAITALL), 4);
    EXPECT_STREQ(got, "ok\r\n");
    const int other = ConnectClient(port);
    EXPECT_GE(AnswerTime(other), 0);
    // Exactly one reset means the small holder and the new client were left alone.
    EXPECT_EQ(manager.Log().size(), 1u);
    close(other);
    close(small);
    close(large);
}

// A notify object that holds the worker inside OnReceive until let go.
class HoldingNotify : public RecordingNotify {
public:
    void OnReceive(const char* bytes, uint32_t length) override
    {
        RecordingNotify::OnReceive(bytes, length);
        inside = true;
        std::unique_lock lock(m_mutex);
        // The predicate covers a LetGo that runs before the wait, and spurious wakeups; after
        // kWaitMs the worker goes on anyway, so a failed test cannot hang.
        m_letGo.wait_for(lock, std::chrono::milliseconds(nettest::kWaitMs), [this] { return m_free; });
    }
    void LetGo()
    {
        std::lock_guard lock(m_mutex);
        m_free = true;
        m_letGo.notify_all();
    }
    // Set before the worker blocks, so the test knows a delivery is under way.
    std::atomic<bool> inside{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_letGo;
    // Guarded by m_mutex; set only by LetGo.
    bool m_free = false;
};

// While a worker delivers a message, its copy is held beside the buffer it
// was cut from: both count, and both go once it is handled.
TEST(VaneSocketServerLive, AMessageBeingDeliveredCountsWithItsCopy)
{
    auto* notify = new HoldingNotify;
    nettest::TestVane manager(notify);
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
    VaneSocketServer* server = manager.SocketServer();
    const int client = ConnectClient(server->BoundPort());
    ASSERT_GE(client, 0);
    // 6 + 1048576 + 4 = 1048586 bytes, one finished line, so the held bytes are at least twice
    // that while the copy is being delivered.
    const std::string line = "<m p=\"" + std::string(1024 * 1024, 'm') + "\"/>\n";
    ASSERT_EQ(send(client, line.data(), line.size(), 0), ssize_t(line.size()));
    ASSERT_TRUE(WaitUntil([&] { return notify->inside.load(); }));
    EXPECT_GE(server->HeldBytes(), int64_t(2 * line.size())) << "the copy being delivered is not counted";
    notify->LetGo();
    // Once OnReceive returns, both the copy and the buffer it was cut from must go, leaving less
    // than one line held.
    EXPECT_TRUE(WaitUntil([&] { return server->HeldBytes() < int64_t(line.size()); })) << server->HeldBytes();
    EXPECT_EQ(notify->Received().size(), line.size());
    close(client);
    Release(notify);
}

// Without an unfinished long message the connection with the most
// unhandled messages goes: here a flood that a slow handler leaves queued.
TEST(VaneSocketServerLive, PastTheHeldLimitTheMostUnhandledGoWithoutALongMessage)
{
    // A handler that takes 1 ms a line, so 20000 lines take about 20 s to handle and pile up
    // unhandled.
    AnsweringVane manager(std::chrono::milliseconds(1));
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
    VaneSocketServer* server = manager.SocketServer();
    // 128 KiB is 131072 bytes, roughly 1300 of the 101-to-106-byte lines below.
    server->SetHeldLimit(128 * 1024); // far below what one connection's backlog may hold
    const int flood = ConnectClient(server->BoundPort());
    ASSERT_GE(flood, 0);
    std::string lines;
    // Each line is 101 bytes plus the digits of n; over 20000 lines that comes to 2108894 bytes.
    for (int n = 1; n <= 20000; ++n)
        lines += "<l c=\"0\" n=\"" + std::to_string(n) + "\" p=\"" + std::string(80, 'p') + "\"/>\n";
    send(flood, lines.data(), lines.size(), MSG_NOSIGNAL); // the reset may cut it short
    EXPECT_TRUE(SeesEnd(flood)) << "the flood kept its connection";
    ASSERT_TRUE(WaitUntil([&] { return !manager.Log().empty(); }));
    EXPECT_NE(manager.Log().front().find("of unhandled messages"), std::string::npos) << manager.Log().front();
    EXPECT_TRUE(WaitUntil([&] { return server->HeldBytes() <= server->HeldLimit(); })) << server->HeldBytes();
    close(flood);
}

// Many connections each holding an unfinished line in a buffer of usual
// size pass the limit too: one of them goes, not a client whose short line
// waits in the pool, and the held bytes come back under the limit.
TEST(VaneSocketServerLive, PastTheHeldLimitManyUsualBuffersGo)
{
    AnsweringVane manager;
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
    VaneSocketServer* server = manager.SocketServer();
    // Eight usual buffers; the 12 holders below each keep an unfinished line in at least one such
    // buffer, so together they pass it.
    server->SetHeldLimit(8 * int64_t(server->BufferSize()));
    const int port = server->BoundPort();
    std::vector<int> holders;
    // 1006 bytes with no closing, small enough for a usual buffer and never a message.
    const std::string half = "<h p=\"" + std::string(1000, 'h');
    for (int i = 0; i < 12; ++i) {
        holders.push_back(ConnectClient(port));
        ASSERT_GE(holders.back(), 0);
        send(holders.back(), half.data(), half.size(), MSG_NOSIGNAL);
    }
    ASSERT_TRUE(WaitUntil([&] { return !manager.Log().empty(); })) << server->HeldBytes();
    EXPECT_NE(manager.Log().front().find("of an unfinished message"), std::string::npos) << manager.Log().front();
    EXPECT_TRUE(WaitUntil([&] { return server->HeldBytes() <= server->HeldLimit(); })) << server->HeldBytes();

    const int other = ConnectClient(port);
    EXPECT_GE(AnswerTime(other), 0);
    EXPECT_TRUE(WaitUntil([&] { return server->HeldBytes() <= server->HeldLimit(); })) << server->HeldBytes();
    close(other);
    for (int holder : holders)
        close(holder);
}

// Bytes that no reset frees (here charged from outside, as connections that
// wait for the pool hold them) reset nobody: a client holding a little is
// served on. While they keep the total over, a new connection waits in the
// system's queue, and is served once there is room.
TEST(VaneSocketServerLive, PastTheHeldLimitNobodyGoesForBytesNoResetFrees)
{
    AnsweringVane manager;
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
    VaneSocketServer* server = manager.SocketServer();
    server->SetHeldLimit(1024 * 1024);
    const int port = server->BoundPort();
    const int holder = ConnectClient(port);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(WaitUntil([&] { return manager.RunningCount() == 1; }));
    const std::string half = "<h p=\"" + std::string(1000, 'h');
    ASSERT_EQ(send(holder, half.data(), half.size(), 0), ssize_t(half.size()));
    // Waits until the holder's buffer is counted, so the total is known to include it before the
    // outside charge.
    ASSERT_TRUE(WaitUntil([&] { return server->HeldBytes() >= int64_t(server->BufferSize()); }));
    const int64_t beyond = 2 * server->HeldLimit();
    // Charged to the meter directly: no connection holds these bytes, so resetting one could not
    // bring the total down.
    server->HeldMeter()->Charge(beyond);

    // Sends the 1000 'h' bytes again, so the server reads into the holder's line while the total
    // is over the limit.
    ASSERT_EQ(send(holder, half.data() + 6, half.size() - 6, 0), ssize_t(half.size() - 6)); // read while over
    // The system completes the connection into the listen queue even while the server takes no new
    // connections, so the connect still succeeds.
    const int waiting = ConnectClient(port);
    ASSERT_GE(waiting, 0);
    ASSERT_EQ(send(holder, "\"/>\n", 4, 0), 4);
    char got[8] = {};
    EXPECT_EQ(recv(holder, got, 4, MSG_WAITALL), 4);
    EXPECT_STREQ(got, "ok\r\n");
    EXPECT_GE(AnswerTime(holder), 0);
    EXPECT_EQ(server->SocketCount(), 1u) << "a connection was taken while the total was over";
    EXPECT_TRUE(manager.Log().empty()) << manager.Log().front();

    // Removing the charge brings the total under the limit, after which the queued connection is
    // taken and answered.
    server->HeldMeter()->Discharge(beyond);
    EXPECT_GE(AnswerTime(waiting), 0);
    EXPECT_TRUE(manager.Log().empty()) << manager.Log().front();
    close(waiting);
    close(holder);
}

// A client that stops reading gets its connection closed once its queued
// bytes have waited the limit, not before; the sender never waits for it:
// the message is still pending when SendMsg answers.
TEST(VaneSocketServerLive, WriteToAPeerThatStopsReadingEndsAfterItsLimit)
{
    constexpr auto kLimit = std::chrono::milliseconds(1000);
    auto* notify = new RecordingNotify;
    {
        nettest::TestVane manager(notify);
        ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
        // The write wait is set to 1 s, so the test ends within about ten seconds.
        manager.SocketServer()->SetWriteWaitMs(uint32_t(kLimit.count()));
        const int client = ConnectClient(manager.SocketServer()->BoundPort());
        ASSERT_GE(client, 0);
        ASSERT_TRUE(WaitUntil([&] { return notify->connected == 1; }));
        VaneCon* con = notify->GetSafeVaneCon();
        ASSERT_NE(con, nullptr);

        // 32 MiB cannot fit into the sending and receiving socket buffers while the client reads
        // nothing, so the write must stall.
        const std::string big(32 * 1024 * 1024, 'b'); // far more than both socket buffers
        auto* message = new VaneMessageOut;
        message->SetData(big.data(), uint32_t(big.size()));
        // An extra reference lets the test read m_evCompleted and m_lResult after the server is
        // done with the message.
        AddRef(message);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(con->SendMsg(message), 0);
        EXPECT_FALSE(message->m_evCompleted.IsSet()) << "SendMsg waited for the peer";
        // Waits up to ten times the limit for the server to give up on the message.
        ASSERT_TRUE(message->m_evCompleted.Wait(uint32_t(10 * kLimit.count()))) << "no end 10 times the limit";
        EXPECT_GE(std::chrono::steady_clock::now() - start, kLimit) << "ended before the limit";
        EXPECT_EQ(message->m_lResult, -1);
        Release(message);
        Release(con);

        EXPECT_TRUE(WaitUntil([&] { return notify->disconnected == 1; }));
        EXPECT_TRUE(WaitUntil([&] { return manager.ConnectionCount() == 0; }));
        // The client finds its connection gone once it reads again.
        char drain[65536];
        ssize_t n;
        do {
            pollfd p{client, POLLIN, 0};
            // -2 marks a poll that saw nothing within kWaitMs; 0 or -1 from recv ends the loop as
            // a closed connection.
            n = poll(&p, 1, nettest::kWaitMs) == 1 ? recv(client, drain, sizeof drain, 0) : -2;
        } while (n > 0);
        EXPECT_NE(n, -2) << "the connection stayed open";
        close(client);
    }
    Release(notify);
}

TEST(VaneSocketServerLive, ClientsThatNeverReadDelayNoOtherClient)
{
    AnsweringVane manager;
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
    const int port = manager.SocketServer()->BoundPort();
    std::vector<int> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(ConnectClient(port, 4096));
        ASSERT_GE(silent.back(), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return manager.RunningCount() == silent.size(); }));

    // A broadcast far larger than what the silent clients' buffers take, and
    // with what follows still inside a served connection's write queue limit.
    // SendToAll answers while their bytes still wait: their connections stay
    // until the write wait ends them. How fast others are answered meanwhile
    // is a figure of the benchmark.
    const std::string big(4 * 1024 * 1024, 'x');
    const std::string part(1024 * 1024, 'y');
    // SendToAll answers at once, even though most of the broadcast still waits to be written to
    // the silent clients.
    EXPECT_EQ(manager.SendToAll(nullptr, big.data(), uint32_t(big.size()), 0), 0);
    EXPECT_EQ(manager.RunningCount(), silent.size());

    const int other = ConnectClient(port);
    ASSERT_GE(other, 0);
    EXPECT_GE(AnswerTime(other), 0);

    // The framing's waits end by their limits on a served connection: 1 s for
    // a line, 5 s for data; each guarded at five times its limit.
    AnsweringFraming* stuck = manager.Framing(0);
    ASSERT_NE(stuck, nullptr);
    auto start = std::chrono::steady_clock::now();
    // SendLine fails after about its 1 s wait; the bounds allow scheduling delay up to five times
    // that.
    EXPECT_NE(stuck->SendLine(part.c_str(), 1), 0);
    const auto lineWait = std::chrono::steady_clock::now() - start;
    EXPECT_GE(lineWait, std::chrono::milliseconds(900));
    EXPECT_LT(lineWait, std::chrono::seconds(5));
    start = std::chrono::steady_clock::now();
    // DataSendToThread fails after about its 5 s wait, checked from 4.9 s to 25 s.
    EXPECT_NE(stuck->DataSendToThread(part.data(), uint32_t(part.size()), 1), 0);
    const auto dataWait = std::chrono::steady_clock::now() - start;
    EXPECT_GE(dataWait, std::chrono::milliseconds(4900));
    EXPECT_LT(dataWait, std::chrono::seconds(25));
    EXPECT_GE(AnswerTime(other), 0);

    close(other);
    for (int s : silent)
        close(s);
}

// Out of descriptors the queued clients cannot be taken: the I/O threads
// rest instead of spinning, and take them once descriptors are free again.
TEST(VaneSocketServerLive, AtTheDescriptorLimitAcceptingRestsAndRecovers)
{
    AnsweringVane manager;
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
    const int port = manager.SocketServer()->BoundPort();
    // One client served first ensures the pool has a worker before descriptors run out.
    const int first = ConnectClient(port); // the pool's first worker exists
    ASSERT_GE(AnswerTime(first), 0);
    close(first);
    std::vector<int> clients(20);
    // The client sockets are made before the limit is lowered, since socket() itself needs a free
    // descriptor.
    for (int& s : clients)
        ASSERT_GE(s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), 0);
    rlimit saved{};
    // Leaves no free descriptor, and keeps the old limit in saved so it can be put back later.
    ASSERT_TRUE(nettest::LeaveDescriptors(0, &saved));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, TestHost().c_str(), &to.sin_addr);
    // The system completes each connection into the listen queue, though the server cannot accept
    // any of them.
    for (int s : clients)
        ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // If the I/O threads retried accept without resting, their share of CPU would be near 100%
    // rather than under 5%.
    const double share = nettest::CpuShareOver(std::chrono::seconds(2));
    RecordProperty("cpu_share_at_limit_percent", std::to_string(share * 100));
    EXPECT_LT(share, 0.05) << "the I/O threads spin";
    // With descriptors free again, each queued client must be taken and answered.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    for (int s : clients) {
        const long long ms = AnswerTime(s);
        EXPECT_GE(ms, 0);
        close(s);
    }
}

// Clients that keep connecting do not keep the exit waiting: it ends while
// they still try; they give up on their own only at the hang guard.
TEST(VaneSocketServerLive, ExitEndsWhileClientsKeepConnecting)
{
    AnsweringVane manager;
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
    const int port = manager.SocketServer()->BoundPort();
    std::atomic<bool> exited{false}, gaveUp{false};
    std::atomic<int> connected{0};
    std::thread clients([&] {
        // The hang guard: if the exit waits for the clients, they stop here at kWaitMs and set
        // gaveUp.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nettest::kWaitMs);
        std::vector<int> open;
        while (!exited) {
            if (std::chrono::steady_clock::now() >= end) {
                gaveUp = true;
                break;
            }
            const int s = ConnectClient(port);
            if (s >= 0) {
                // The start of a line that never ends, so each connection holds a buffer when the
                // exit comes.
                send(s, "<h p=\"", 6, MSG_NOSIGNAL);
                open.push_back(s);
                ++connected;
            }
            // Keeps at most 51 sockets open, closing the oldest, so the clients do not run out of
            // descriptors.
            if (open.size() > 50) {
                close(open.front());
                open.erase(open.begin());
            }
        }
        for (int s : open)
            close(s);
    });
    ASSERT_TRUE(WaitUntil([&] { return connected > 100; }));
    // exited is set only after VaneExit returns, so the clients keep connecting for the whole
    // exit.
    manager.VaneExit(nullptr);
    exited = true;
    clients.join();
    EXPECT_FALSE(gaveUp) << "the exit waited for the clients to stop";
}

TEST(VaneSocketServerLive, EveryLineOfClientsThatCloseAtOnceIsDelivered)
{
    // Four threads of 5000 clients each.
    constexpr int kClients = 20000, kThreads = 4;
    AnsweringVane manager;
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
    const int port = manager.SocketServer()->BoundPort();
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kThreads; ++t) {
        clients.emplace_back([&] {
            for (int i = 0; i < kClients / kThreads; ++i) {
                // Each connection the server has not ended yet holds file descriptors.
                if (!WaitUntil([&] { return manager.ConnectionCount() < 500; }))
                    ++refused;
                const int s = ConnectClient(port);
                // Each client sends its 8-byte line and closes at once, so the line and the end
                // arrive close together.
                if (s < 0 || send(s, "<line/>\n", 8, MSG_NOSIGNAL) != 8)
                    ++refused;
                if (s >= 0)
                    close(s);
            }
        });
    }
    for (std::thread& t : clients)
        t.join();
    ASSERT_EQ(refused, 0);
    // Every one of the 20000 lines must be delivered, each once, within 120 s.
    EXPECT_TRUE(WaitUntil([&] { return manager.Lines() == kClients; }, 120000)) << manager.Lines();
    EXPECT_TRUE(WaitUntil([&] { return manager.ConnectionCount() == 0; }, 120000)) << manager.ConnectionCount();
    EXPECT_EQ(manager.Lines(), kClients);
}

// Closed sockets are freed as they close, not kept until the server stops.
TEST(VaneSocketServerLive, ConnectAndCloseCyclesKeepNothing)
{
    AnsweringVane manager;
    ASSERT_EQ(manager.ListenStart(0, TestHost().c_str(), 1), 1);
    const int port = manager.SocketServer()->BoundPort();
    const long before = nettest::StatusKiB("VmRSS");
    for (int i = 0; i < 20000; ++i) {
        // Fewer than 8 open at a time, so sockets that were not freed would add up and not be
        // hidden by a burst.
        ASSERT_TRUE(WaitUntil([&] { return manager.ConnectionCount() < 8; }));
        const int s = ConnectClient(port);
        ASSERT_GE(s, 0);
        close(s);
    }
    EXPECT_TRUE(WaitUntil([&] { return manager.Count() == 20000; }, 120000)) << manager.Count() << " served";
    EXPECT_TRUE(WaitUntil([&] { return manager.ConnectionCount() == 0; }, 120000)) << manager.ConnectionCount();
    // Each socket must be freed as its connection closes, leaving none on the server.
    EXPECT_TRUE(WaitUntil([&] { return manager.SocketServer()->SocketCount() == 0; }))
        << manager.SocketServer()->SocketCount() << " sockets kept";
    // The allocator's per-thread arenas make resident memory a poor measure here.
    std::printf("20000 connections: resident memory %ld KiB before, %ld KiB after\n", before,
                nettest::StatusKiB("VmRSS"));
}

} // namespace
