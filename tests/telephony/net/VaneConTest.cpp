// Tests of a TCP connection and its threads against a loopback peer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneMessageOut.h"
#include "telephony/net/VaneNotify.h"
#include "telephony/net/WinsockError.h"
#include "tests/telephony/net/NetTestSupport.h"

using nettest::LoopbackPeer;
using nettest::WaitUntil;

namespace {

class RecordingNotify : public VaneNotify {
public:
    void OnReceive(const char* bytes, uint32_t length) override
    {
        // Counts empty deliveries, so a test can tell that a peer close was not passed on as a
        // zero-length block.
        if (length == 0)
            ++emptyBlocks;
        std::lock_guard lock(mutex);
        received.append(bytes, length);
    }
    void OnConnected() override { ++connected; }
    void OnDisconnected() override
    {
        SetCon(nullptr);
        ++disconnected;
    }
    std::string Received()
    {
        std::lock_guard lock(mutex);
        return received;
    }
    std::mutex mutex;
    std::string received;
    // Atomic because the callbacks run on the connection's threads while the test thread polls
    // them.
    std::atomic<int> connected{0}, disconnected{0}, emptyBlocks{0};
};

// Counts ProbeCon destructors; the failed-start test resets it for each case.
std::atomic<int> g_destroyed{0};

// Records every send the sender thread makes; can fail its start.
class ProbeCon : public VaneCon {
public:
    // Which start step to fail: the receiver thread, the sender thread, or the socket setup
    // through PrepareSocket.
    enum Fault { None, ReceiverStart, SenderStart, SenderSetUp };
    explicit ProbeCon(Fault fault) : m_fault(fault) {}
    ~ProbeCon() override { ++g_destroyed; }
    std::vector<uint32_t> Requested()
    {
        std::lock_guard lock(m_mutex);
        return m_requested;
    }
    int WouldBlocks() const { return m_wouldBlocks; }

protected:
    bool BeginThread(bool sender) override
    {
        if ((m_fault == ReceiverStart && !sender) || (m_fault == SenderStart && sender))
            return false;
        return VaneCon::BeginThread(sender);
    }
    int32_t PrepareSocket() override { return m_fault == SenderSetUp ? WSAENOBUFS : VaneCon::PrepareSocket(); }
    // Logs each requested chunk length before the real send, so a test sees the sizes the sender
    // asked for even when the socket would block.
    int32_t SendChunk(const char* bytes, uint32_t length, int32_t* error) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_requested.push_back(length);
        }
        const int32_t sent = VaneCon::SendChunk(bytes, length, error);
        // Would-blocks are counted because after one the exact list of chunk sizes can differ.
        if (sent < 0 && *error == WSAEWOULDBLOCK)
            ++m_wouldBlocks;
        return sent;
    }

private:
    const Fault m_fault;
    std::mutex m_mutex;
    std::vector<uint32_t> m_requested;
    std::atomic<int> m_wouldBlocks{0};
};

class ProbeVane : public nettest::TestVane {
public:
    ProbeVane(VaneNotify* notify, ProbeCon::Fault fault = ProbeCon::None) : TestVane(notify), m_fault(fault) {}
    VaneCon* CreateCon() override { return new ProbeCon(m_fault); }

private:
    ProbeCon::Fault m_fault;
};

// Members initialize in declaration order: notify exists before vane takes it, and the peer is
// ready before Connect runs.
struct Connected {
    RecordingNotify* notify = new RecordingNotify;
    LoopbackPeer peer;
    ProbeVane vane{notify};
    VaneCon* con = nullptr;

    explicit Connected(int peerReceiveBuffer = 0) : peer(peerReceiveBuffer)
    {
        // con stays null if connecting or accepting fails, and every test checks it before use.
        // The reference from GetSafeVaneCon belongs to the fixture and is released in the
        // destructor.
        if (vane.Connect(peer.Host().c_str(), peer.Port(), nullptr, nullptr, 0, 0) == 0 && peer.Accept())
            con = notify->GetSafeVaneCon();
    }
    ~Connected()
    {
        // Drops the fixture's reference, then shuts the manager down, and releases the notify
        // last.
        if (con)
            Release(con);
        vane.Disconnect(nullptr, 1, nullptr);
        Release(notify);
    }
    // The cast holds because ProbeVane's CreateCon makes only ProbeCon objects.
    ProbeCon* probe() { return static_cast<ProbeCon*>(con); }
    // Queues a message and keeps a reference for the caller.
    VaneMessageOut* Send(const std::string& bytes)
    {
        auto* m = new VaneMessageOut;
        m->SetData(bytes.data(), uint32_t(bytes.size()));
        // The extra reference lets the caller read m_lResult and wait on m_evCompleted after the
        // connection is done with the message; the caller must Release it.
        AddRef(m);
        con->SendMsg(m);
        return m;
    }
};

// Byte i is (i*31 + seed) mod 251. Because 251 is prime and divides neither 25000 nor any power of
// two, chunks that are swapped or repeated do not compare equal. For example, size 2 with seed 1
// gives bytes 1 and 32.
std::string Pattern(size_t size, int seed)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 31 + size_t(seed)) % 251);
    return s;
}

// Takes its blocks slowly on the receiver thread and checks them against
// Pattern's stream as they come, without keeping them.
class SlowCheckingNotify : public VaneNotify {
public:
    // The same sequence as Pattern with seed 0, indexed by absolute stream position, so each block
    // can be checked as it arrives.
    static char Expected(uint64_t at) { return char((at * 31) % 251); }
    void OnReceive(const char* bytes, uint32_t length) override
    {
        for (uint32_t i = 0; i < length; ++i)
            wrong += bytes[i] != Expected(position + i);
        position += length;
        // Sleeping 1 ms on every fifth block slows the receiver thread, so the peer's writes get
        // ahead of it.
        if (++blocks % 5 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void OnDisconnected() override { SetCon(nullptr); }
    // Atomic because the test thread reads position while the receiver thread advances it.
    std::atomic<uint64_t> position{0}, wrong{0}, blocks{0};
};

TEST(VaneCon, FloodAgainstASlowReceiverKeepsMemoryBounded)
{
    auto* notify = new SlowCheckingNotify;
    {
        LoopbackPeer peer;
        nettest::TestVane vane(notify);
        ASSERT_EQ(vane.Connect(peer.Host().c_str(), peer.Port(), nullptr, nullptr, 0, 0), 0);
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(nettest::ResetPeakRss());
        const long before = nettest::StatusKiB("VmRSS");
        // 128 MiB in 1 MiB chunks, each filled with the values for the stream positions it will
        // occupy.
        constexpr uint64_t kTotal = 128u << 20;
        uint64_t sent = 0;
        std::string chunk(1u << 20, '\0');
        while (sent < kTotal) {
            for (size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = SlowCheckingNotify::Expected(sent + i);
            ASSERT_TRUE(peer.Write(chunk));
            sent += chunk.size();
        }
        // Allows two minutes for the slow receiver to take every byte; the stream position is
        // printed on failure.
        EXPECT_TRUE(WaitUntil([&] { return notify->position == kTotal; }, 120000)) << notify->position;
        // VmHWM is the peak resident size and VmRSS the size before the flood, so their difference
        // bounds what the flood added.
        const long peak = nettest::StatusKiB("VmHWM");
        EXPECT_EQ(notify->wrong, 0u);
        std::printf("flood: %llu bytes, resident memory %ld KiB before, peak %ld KiB (+%ld KiB)\n",
                    static_cast<unsigned long long>(kTotal), before, peak, peak - before);
        // Sanitizer builds use extra memory of their own, so the bound of 32 * 1024 KiB (32 MiB)
        // is checked only without them.
        if (!nettest::kSanitized) {
            EXPECT_LT(peak - before, 32 * 1024) << "KiB more at the peak";
        }
    }
    Release(notify);
}

TEST(VaneCon, LongMessageGoesOutInChunksOfAtMost25000)
{
    Connected c;
    ASSERT_NE(c.con, nullptr);
    EXPECT_EQ(c.notify->connected, 1);
    const std::string data = Pattern(60000, 1);
    VaneMessageOut* m = c.Send(data);
    EXPECT_EQ(c.peer.Read(data.size()), data);
    ASSERT_TRUE(m->m_evCompleted.Wait(nettest::kWaitMs));
    EXPECT_EQ(m->m_lResult, 0);
    Release(m);

    const std::vector<uint32_t> sends = c.probe()->Requested();
    ASSERT_FALSE(sends.empty());
    // 60000 bytes split as 25000, 25000 and 10000 when every send is taken whole. After a
    // would-block the later requests differ, so only the first size and the upper bound are always
    // checked.
    EXPECT_EQ(sends.front(), 25000u);
    for (uint32_t s : sends)
        EXPECT_LE(s, 25000u);
    if (c.probe()->WouldBlocks() == 0) { // the socket took every chunk whole
        EXPECT_EQ(sends, (std::vector<uint32_t>{25000, 25000, 10000}));
    }
}

TEST(VaneCon, WouldBlockParksTheMessageAndKeepsTheOrder)
{
    // A 4096-byte receive buffer at a peer that is not reading fills quickly, so the 16 MiB
    // message meets a would-block.
    Connected c(4096);
    ASSERT_NE(c.con, nullptr);
    const std::string big = Pattern(16 * 1024 * 1024, 2);
    const std::string tail = "tail";
    VaneMessageOut* first = c.Send(big);
    ASSERT_TRUE(WaitUntil([&] { return c.probe()->WouldBlocks() > 0; }));
    // Queued while the first message is parked; 20 ms later it must still be incomplete, waiting
    // behind the first.
    VaneMessageOut* second = c.Send(tail);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(second->m_evCompleted.IsSet());

    // The big message must arrive whole before the tail, with up to 60 s to read it.
    EXPECT_TRUE(c.peer.Read(big.size(), 60000) == big);
    EXPECT_EQ(c.peer.Read(tail.size()), tail);
    EXPECT_TRUE(first->m_evCompleted.Wait(nettest::kWaitMs));
    EXPECT_TRUE(second->m_evCompleted.Wait(nettest::kWaitMs));
    Release(first);
    Release(second);
}

TEST(VaneCon, SendMsgOutsideTheConnectionIsRefused)
{
    auto* fresh = new VaneCon;
    auto* m = new VaneMessageOut;
    m->SetData("x", 1);
    AddRef(m);
    // A connection that never connected refuses at once: it returns -1, sets m_lResult to -1 and
    // signals completion, so a waiter is not left blocked.
    EXPECT_EQ(fresh->SendMsg(m), -1);
    EXPECT_EQ(m->m_lResult, -1);
    EXPECT_TRUE(m->m_evCompleted.IsSet());
    EXPECT_EQ(fresh->WaitForRelease(), 1); // no threads
    Release(m);
    Release(fresh);

    Connected c;
    ASSERT_NE(c.con, nullptr);
    c.peer.Close();
    ASSERT_TRUE(WaitUntil([&] { return c.notify->disconnected == 1; }));
    // Once the peer's close has been reported, sends are refused in the same way.
    VaneMessageOut* late = c.Send("late");
    EXPECT_EQ(late->m_lResult, -1);
    EXPECT_TRUE(late->m_evCompleted.IsSet());
    Release(late);
}

TEST(VaneCon, PeerCloseDeliversItsDataThenOneDisconnect)
{
    Connected c;
    ASSERT_NE(c.con, nullptr);
    const std::string last = Pattern(50000, 3);
    ASSERT_TRUE(c.peer.Write(last));
    // Closes right after the write: all 50000 bytes must reach OnReceive before the single
    // OnDisconnected.
    c.peer.Close();
    ASSERT_TRUE(WaitUntil([&] { return c.notify->disconnected > 0; }));
    EXPECT_EQ(c.notify->Received(), last);
    EXPECT_EQ(c.notify->emptyBlocks, 0); // the read of 0 bytes was the close
    EXPECT_FALSE(c.con->IsConnected());
    EXPECT_EQ(c.vane.RunningCount(), 0u);
    // The 20 ms pause gives a second disconnect report time to show up if one were made.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(c.notify->disconnected, 1);
    // Our reference keeps it in the list; dropping it destroys it.
    Release(c.con);
    c.con = nullptr;
    // The count is polled because the connection may leave the list only after Release returns.
    EXPECT_TRUE(WaitUntil([&] { return c.vane.ConnectionCount() == 0; }));
}

TEST(VaneCon, DisconnectShutsDownAndEndsBothThreads)
{
    Connected c;
    ASSERT_NE(c.con, nullptr);
    // Disconnect shuts the socket down, which the peer sees as a close.
    EXPECT_EQ(c.con->Disconnect(), 0);
    EXPECT_TRUE(c.peer.SeesClose());
    EXPECT_EQ(c.con->WaitForRelease(), 1);
    EXPECT_EQ(c.notify->disconnected, 1);
    EXPECT_GE(c.con->Socket(), 0); // closed only by the destructor
}

TEST(VaneCon, FailedStartReturnsAnErrorAndFreesTheConnection)
{
    // Each fault stops a different start step; all three must make Connect return -1 and destroy
    // the connection.
    for (auto fault : {ProbeCon::ReceiverStart, ProbeCon::SenderStart, ProbeCon::SenderSetUp}) {
        SCOPED_TRACE(fault);
        g_destroyed = 0;
        auto* notify = new RecordingNotify;
        {
            LoopbackPeer peer;
            ProbeVane vane(notify, fault);
            EXPECT_EQ(vane.Connect(peer.Host().c_str(), peer.Port(), nullptr, nullptr, 0, 0), -1);
            // The connection leaves the manager's list in the base destructor,
            // after the derived one has counted itself: wait for both.
            EXPECT_TRUE(WaitUntil([&] { return g_destroyed == 1 && vane.ConnectionCount() == 0; }));
            EXPECT_EQ(g_destroyed, 1);
            EXPECT_EQ(vane.ConnectionCount(), 0u);
            EXPECT_EQ(notify->GetSafeVaneCon(), nullptr);
            EXPECT_EQ(notify->connected, 0);
        }
        // Back to one reference, the test's own: neither the vane nor the failed connection kept
        // one.
        EXPECT_EQ(notify->m_lRef.load(), 1);
        Release(notify);
    }
}

// Waits half a second for the TCP handshake instead of twenty.
class ImpatientCon : public VaneCon {
protected:
    // Shortens the handshake limit so the timeout test ends after half a second.
    uint32_t ConnectWaitMs() const override { return 500; }
};

class ImpatientVane : public nettest::TestVane {
public:
    using TestVane::TestVane;
    VaneCon* CreateCon() override { return new ImpatientCon; }
};

// A listener whose accept queue is full drops every further handshake: the
// connect neither succeeds nor fails until its limit.
TEST(VaneCon, HandshakeThatNeverCompletesEndsWith10060)
{
    // Binding the zeroed address with port 0 lets the system choose a port, which getsockname
    // reads back.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, nettest::TestHost().c_str(), &a.sin_addr);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // With a backlog of 0, the filler's connection is enough to fill the queue.
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    const int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a), 0); // never accepted

    auto* notify = new RecordingNotify;
    {
        ImpatientVane vane(notify);
        const auto start = std::chrono::steady_clock::now();
        // WSAETIMEDOUT (10060) is expected, with the elapsed time near the 500 ms limit.
        EXPECT_EQ(vane.Connect(nettest::TestHost().c_str(), ntohs(a.sin_port), nullptr, nullptr, 0, 0),
                  WSAETIMEDOUT);
        EXPECT_TRUE(test::endedByItsLimit(test::msOf(std::chrono::steady_clock::now() - start), 500));
        // The timed-out connection leaves no entry in the manager, and OnConnected never ran.
        EXPECT_EQ(vane.ConnectionCount(), 0u);
        EXPECT_EQ(notify->connected, 0);
    }
    close(filler);
    close(listener);
    Release(notify);
}

} // namespace
