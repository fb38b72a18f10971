// Tests of the framing on a live connection: the notification window, requests, binary replies.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "telephony/net/VaneAsyncRequest.h"
#include "telephony/net/VaneCallParams.h"
#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneFraming.h"
#include "tests/telephony/net/NetTestSupport.h"

using nettest::LoopbackPeer;
using nettest::PumpUntil;
using nettest::WaitUntil;

namespace {

// Replies are "REPLY <id> <text>" and go to their request on the receiver
// thread; every other line is an event for the window thread.
class WindowFraming : public VaneFraming {
public:
    WindowFraming()
    {
        SetMode(ModeText);
        SetWindowMode();
    }
    // Returns 1 when the line is taken here and 0 when it goes on as a window event. For "REPLY 5
    // done", substr(6) is "5 done", stoul stops at the space and gives 5, and the whole 12-byte
    // line becomes parameter 0 of request 5. A reply whose request is not found still returns 1,
    // so it is dropped rather than queued as an event.
    int32_t FilterTextLine(const char* text, uint32_t length) override
    {
        const std::string line(text, length);
        // rfind with position 0 only matches at the start, so this is a prefix test for "REPLY ".
        if (line.rfind("REPLY ", 0) != 0)
            return 0;
        if (VaneAsyncRequest* r = FindRequest(uint32_t(std::stoul(line.substr(6))))) {
            r->m_pReply->SetBytes(0, text, int32_t(length));
            r->Complete();
            Release(r);
        }
        return 1;
    }
    // Runs when the owner thread pumps its events. A line counts as misplaced when it arrives on
    // another thread, or while the test thread is blocked in a request's Wait with waiting set.
    void OnWindowTextLine(const char* text, uint32_t length) override
    {
        if (std::this_thread::get_id() != owner || waiting)
            ++misplaced;
        events.emplace_back(text, length);
    }
    // eventsAtDisconnect records how many lines had come before the disconnect, so a test can
    // check that none came after it.
    void OnWindowDisconnected(uint64_t connection) override
    {
        ++disconnects;
        eventsAtDisconnect = events.size();
        lastDisconnected = connection;
    }

    // The initializer runs on the thread that constructs the framing, before the constructor body,
    // so owner is the thread the tests expect window lines on.
    const std::thread::id owner = std::this_thread::get_id();
    // Set by a test only around a blocking Wait; a window line delivered meanwhile is counted in
    // misplaced.
    std::atomic<bool> waiting{false};
    int misplaced = 0;
    int disconnects = 0;
    size_t eventsAtDisconnect = 0;
    uint64_t lastDisconnected = 0;
    std::vector<std::string> events;
};

struct FramingOnConnection : ::testing::Test {
    // Connects the vane to the loopback peer, then accepts on the peer side, so the tests can
    // write from the peer at once.
    void Connect()
    {
        ASSERT_EQ(vane.Connect(peer.Host().c_str(), peer.Port(), nullptr, nullptr, 0, 0), 0);
        ASSERT_TRUE(peer.Accept());
    }
    // Disconnects first and pumps, so the window lines and the disconnect queued for this thread
    // run while the framing is still referenced. Only then does the fixture give up its own
    // reference.
    ~FramingOnConnection() override
    {
        vane.Disconnect(nullptr, 1, nullptr);
        PumpUntil([] { return false; }, 20); // let queued window events run
        Release(framing);
    }
    QCoreApplication& app = nettest::App(); // before the framing: its window needs it
    WindowFraming* framing = new WindowFraming;
    LoopbackPeer peer;
    nettest::TestVane vane{framing};
};

// Gives "EVENT 0" up to "EVENT count-1", so a line's text equals its index.
std::vector<std::string> Numbered(int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("EVENT " + std::to_string(i));
    return lines;
}

// Ends every line, the last one included, with CR LF; {"EVENT 0", "EVENT 1"} gives 18 bytes.
std::string Wire(const std::vector<std::string>& lines)
{
    std::string wire;
    for (const auto& l : lines)
        wire += l + "\r\n";
    return wire;
}

TEST_F(FramingOnConnection, EventsArriveOnTheCreatingThreadInOrder)
{
    Connect();
    // The 2000 lines take 22890 bytes: 10 of 9 bytes, 90 of 10, 900 of 11 and 1000 of 12. In
    // blocks of 997 that is 23 writes, the last of 956 bytes.
    const auto lines = Numbered(2000);
    const std::string wire = Wire(lines);
    // Odd block sizes so that lines and CR LF pairs split across reads.
    std::thread writer([&] {
        for (size_t at = 0; at < wire.size(); at += 997) {
            peer.Write(wire.substr(at, 997));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Lines reach the window only while this thread pumps, so the test pumps until it has as many
    // lines as were sent. Comparing whole vectors then checks order, loss and duplicates at once.
    EXPECT_TRUE(PumpUntil([&] { return framing->events.size() >= lines.size(); }));
    writer.join();
    EXPECT_EQ(framing->events, lines);
    EXPECT_EQ(framing->misplaced, 0);
}

TEST_F(FramingOnConnection, NoEventWhileTheCreatingThreadWaitsInARequest)
{
    Connect();
    VaneCallParams reply;
    // The request is registered before anything is sent, so the reply can find it however early it
    // arrives.
    auto* request = new VaneAsyncRequest(5, &reply);
    framing->AddRequest(request);
    std::thread server([&] {
        // Seven bytes are exactly "REQ 5\r\n"; the events are written only after the request
        // arrives, so they come while the test thread already waits.
        peer.Read(7);
        peer.Write("EVENT a\r\nEVENT b\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        peer.Write("REPLY 5 done\r\n");
    });
    ASSERT_EQ(framing->SendLine("REQ 5\r\n", 0), 0);
    framing->waiting = true;
    // The reply is matched and completed by FilterTextLine off this thread, while the two earlier
    // events stay queued because nothing pumps here.
    EXPECT_TRUE(request->Wait(nettest::kWaitMs));
    framing->waiting = false;
    EXPECT_FALSE(request->IsAborted());
    framing->RemoveRequest(request);
    server.join();
    EXPECT_EQ(std::string(reply.GetBytes(0), size_t(reply.GetLength(0))), "REPLY 5 done");
    EXPECT_TRUE(framing->events.empty());

    // The two events held back during the wait come only now, once the test thread pumps again.
    EXPECT_TRUE(PumpUntil([&] { return framing->events.size() == 2; }));
    EXPECT_EQ(framing->misplaced, 0);
    EXPECT_EQ(framing->PendingRequestCount(), 0u);
}

TEST_F(FramingOnConnection, PeerCloseGivesOneDisconnectAfterEveryLine)
{
    Connect();
    const auto lines = Numbered(500);
    ASSERT_TRUE(peer.Write(Wire(lines)));
    // The close follows all 500 lines on the wire, so every line must reach the window before the
    // single disconnect.
    peer.Close();
    EXPECT_TRUE(PumpUntil([&] { return framing->disconnects > 0; }));
    // Pumps a while longer so that a second disconnect would be counted.
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(framing->disconnects, 1);
    EXPECT_EQ(framing->eventsAtDisconnect, lines.size());
    EXPECT_EQ(framing->events, lines);
    EXPECT_EQ(framing->GetSafeVaneCon(), nullptr);
}

// A connection that ends inside a line leaves nothing of it for the next one:
// the new connection's first line arrives exactly as sent, also after a cut
// line too long to keep.
class FramingNextConnection : public FramingOnConnection, public testing::WithParamInterface<size_t> {};

// Ends the first connection inside a line, then connects again with the same framing.
TEST_P(FramingNextConnection, StartsCleanAfterALineCutOff)
{
    Connect();
    ASSERT_TRUE(peer.Write("<EV N=\"2\" " + std::string(GetParam(), 'h')));
    peer.Close();
    ASSERT_TRUE(PumpUntil([&] { return framing->disconnects == 1; }));
    Connect();
    ASSERT_TRUE(peer.Write("<EV N=\"3\"/>\r\nEVENT 4\r\n"));
    EXPECT_TRUE(PumpUntil([&] { return framing->events.size() >= 2; }));
    EXPECT_EQ(framing->events, (std::vector<std::string>{"<EV N=\"3\"/>", "EVENT 4"}));
}

INSTANTIATE_TEST_SUITE_P(Cut, FramingNextConnection, testing::Values(size_t(4), VaneFraming::kMaxMessage + 4096),
                         [](const auto& info) { return info.param < 100 ? "half_line" : "over_1_MiB"; });

TEST_F(FramingOnConnection, PendingRequestReturnsAtOnceWhenThePeerDrops)
{
    Connect();
    VaneCallParams reply;
    auto* request = new VaneAsyncRequest(9, &reply);
    framing->AddRequest(request);
    ASSERT_EQ(framing->SendLine("REQ 9\r\n", 0), 0);
    std::thread server([&] {
        // Closes as soon as the whole request arrived, so the request is already waiting when the
        // connection drops.
        peer.Read(7);
        peer.Close();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(request->Wait(nettest::kWaitMs));
    // Wait must end because of the drop, well before the framing's request timeout, and the
    // request must be aborted with no reply.
    EXPECT_TRUE(test::endedBeforeItsLimit(test::msOf(std::chrono::steady_clock::now() - start),
                                          framing->m_dwRequestTimeout));
    EXPECT_TRUE(request->IsAborted());
    EXPECT_EQ(reply.GetLength(0), 0);
    framing->RemoveRequest(request);
    server.join();

    // Without a connection a request fails at once.
    EXPECT_EQ(framing->SendLine("REQ 10\r\n", 0), -1);
    VaneCallParams binaryReply;
    EXPECT_EQ(framing->SendRequest(1, nullptr, &binaryReply), -1);
}

TEST_F(FramingOnConnection, BinaryRequestThatLosesItsConnectionFailsAtOnce)
{
    Connect();
    std::thread server([&] {
        // One byte is enough to know that the binary request is on its way before the peer closes.
        peer.Read(1);
        peer.Close();
    });
    VaneCallParams reply;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(framing->SendRequest(3, nullptr, &reply), -1);
    EXPECT_TRUE(test::endedBeforeItsLimit(test::msOf(std::chrono::steady_clock::now() - start),
                                          framing->m_dwRequestTimeout));
    server.join();
}

TEST_F(FramingOnConnection, BinaryRequestGetsAnEmptyReplyWithItsSequenceAndCode)
{
    Connect();
    VaneCallParams params;
    params.SetInt(0, 12);
    params.SetText(4, "question");
    std::string frame;
    // The peer acts as the client: it sends a request frame with sequence 77 and code 1234 and two
    // parameters.
    ASSERT_TRUE(VaneFrameCodec::Build({0, VaneFrameCodec::kKindRequest, 77, 1234}, &params, frame));
    ASSERT_TRUE(peer.Write(frame));

    std::string answer;
    // Reads one byte at a time until the frame's end byte, so nothing past the frame is consumed.
    // An empty read means the peer saw no more data and fails the test.
    while (answer.empty() || uint8_t(answer.back()) != VaneFrameCodec::kEnd) {
        const std::string more = peer.Read(1);
        ASSERT_FALSE(more.empty());
        answer += more;
    }
    VaneFrameHeader header;
    VaneCallParams reply;
    ASSERT_TRUE(nettest::DecodeWireFrame(answer, header, reply));
    EXPECT_EQ(header.kind, VaneFrameCodec::kKindReply);
    EXPECT_EQ(header.sequence, 77u);
    EXPECT_EQ(header.code, 1234u);
    for (int i = 0; i < VaneCallParams::kCount; ++i)
        EXPECT_EQ(reply.GetLength(i), 0) << i;
    // The framing started in text mode; a binary frame from the peer switches it.
    EXPECT_EQ(framing->GetMode(), VaneFraming::ModeBinary);
}

TEST_F(FramingOnConnection, BinaryReplyFillsEveryParameterOfTheRequest)
{
    Connect();
    // Binary mode is set before the request, so SendRequest writes a binary frame and reads a
    // binary reply.
    framing->SetMode(VaneFraming::ModeBinary);
    VaneCallParams reply;
    reply.SetText(0, "stale"); // emptied by the reply
    std::thread server([&] {
        std::string request;
        while (request.empty() || uint8_t(request.back()) != VaneFrameCodec::kEnd)
            request += peer.Read(1);
        VaneCallParams answer;
        answer.SetInt(1, 5);
        std::string frame;
        // The reply sets only parameter 1, so after it parameter 0 must be empty, not "stale".
        VaneFrameCodec::Build({0, VaneFrameCodec::kKindReply, 0, 8}, &answer, frame);
        peer.Write(frame);
    });
    EXPECT_EQ(framing->SendRequest(8, nullptr, &reply), 0);
    server.join();
    EXPECT_EQ(reply.GetLength(0), 0);
    EXPECT_EQ(reply.GetInt(1, -1), 5);
}

// A peer floods and never answers. A waiting request reads on past the usual
// bound, but only up to the hard one: there reading stops and the request
// ends at once, without its reply, long before its own limit; so does the
// next one. Once the window thread has worked the queue down nothing was
// lost, and a later request gets its reply.
TEST_F(FramingOnConnection, AWaitingRequestEndsAtTheHardBoundBehindAFlood)
{
    Connect();
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sent{0};
    // Each block carries 1024 numbered lines; sent is updated only after a write succeeds, so it
    // never counts lines not written.
    std::thread writer([&] {
        uint64_t n = 0;
        while (!stop) {
            std::string block;
            for (int k = 0; k < 1024; ++k)
                block += "EVENT " + std::to_string(n++) + "\r\n";
            if (!peer.Write(block))
                break;
            sent = n;
        }
    });
    // The request's own limit here is its wait of 60 s: a request that the
    // hard bound ends has ended before it.
    enum class Outcome { Answered, Ended, WaitedOut };
    // Only the hard bound or the 60 s wait can end a request here: nothing is sent for it, and the
    // flood never holds its reply.
    auto ask = [&](uint32_t id) {
        VaneCallParams reply;
        auto* request = new VaneAsyncRequest(id, &reply);
        AddRef(request);
        framing->AddRequest(request);
        framing->waiting = true;
        const bool ended = request->Wait(60000);
        framing->waiting = false;
        const bool answered = ended && request->IsCompleted() && !request->IsAborted();
        framing->RemoveRequest(request);
        Release(request);
        return answered ? Outcome::Answered : ended ? Outcome::Ended : Outcome::WaitedOut;
    };
    EXPECT_EQ(ask(1), Outcome::Ended);
    // The backlog may lie within one kReceiveBacklog either side of kHoldLimit, since reading
    // stops at its granularity.
    const uint64_t held = framing->ReceiveBacklog();
    EXPECT_GE(held, VaneCon::kHoldLimit - VaneCon::kReceiveBacklog) << "the request read on";
    EXPECT_LT(held, VaneCon::kHoldLimit + VaneCon::kReceiveBacklog) << "past the hard bound";
    EXPECT_EQ(ask(2), Outcome::Ended);
    EXPECT_LT(framing->ReceiveBacklog(), VaneCon::kHoldLimit + VaneCon::kReceiveBacklog);

    stop = true;
    // Once the writer stops, the window thread must work the whole queue down; this may take up to
    // 120 s.
    ASSERT_TRUE(PumpUntil([&] { return sent > 0 && framing->events.size() == sent; }, 120000))
        << framing->events.size() << " of " << sent;
    writer.join();
    // After stop the writer may still finish one block and raise sent, so the test pumps again
    // against the final count.
    ASSERT_TRUE(PumpUntil([&] { return framing->events.size() == sent; }));
    size_t wrong = 0;
    for (size_t i = 0; i < framing->events.size(); ++i)
        wrong += framing->events[i] != "EVENT " + std::to_string(i);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(framing->misplaced, 0);

    std::thread answer([&] {
        // Replies only once request 3 waits, and writes EVENT sent first so that the numbering
        // runs on without a gap.
        if (WaitUntil([&] { return framing->AwaitsReply(); }))
            peer.Write("EVENT " + std::to_string(sent) + "\r\nREPLY 3\r\n");
    });
    EXPECT_EQ(ask(3), Outcome::Answered);
    answer.join();
}

TEST_F(FramingOnConnection, QueuedLinesOutliveTheOwnersReference)
{
    Connect();
    ASSERT_TRUE(peer.Write("EVENT x\r\nEVENT y\r\n"));
    ASSERT_TRUE(nettest::WaitUntil([&] { return framing->m_lRef.load() >= 4; })); // owner, con, two lines
    // Disconnects before any pumping, so both lines are still queued when the connection goes.
    vane.Disconnect(nullptr, 1, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return framing->events.size() == 2; }));
}

// Handles its lines slowly on the window thread and checks that they come
// once each, in order; at one of them it waits for the reply to a request, as
// a handler does for a removed line.
class SlowFraming : public VaneFraming {
public:
    // The number of the line at whose handling the handler sends request 7 and waits for the
    // reply.
    static constexpr uint64_t kAskAt = 20000;
    SlowFraming()
    {
        SetMode(ModeText);
        SetWindowMode();
    }
    // Takes only the exact line "REPLY 7" and completes request 7; every other line goes to the
    // window.
    int32_t FilterTextLine(const char* text, uint32_t length) override
    {
        if (std::string(text, length) != "REPLY 7")
            return 0;
        if (VaneAsyncRequest* r = FindRequest(7)) {
            r->Complete();
            Release(r);
        }
        return 1;
    }
    // text + 6 skips "EVENT "; strtoull stops at the next space, so "EVENT 12 <CTICMD ...>" gives
    // 12. Any gap, repeat or reversal makes n differ from handled.
    void OnWindowTextLine(const char* text, uint32_t) override
    {
        const uint64_t n = std::strtoull(text + 6, nullptr, 10);
        if (n != handled)
            ++outOfOrder;
        handled = n + 1;
        // A 1 ms pause every 500 lines (499, 999, ...) keeps the handler slower than the flood.
        if (n % 500 == 499)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (n == kAskAt) {
            VaneCallParams reply;
            auto* request = new VaneAsyncRequest(7, &reply);
            AddRef(request);
            AddRequest(request);
            const auto start = std::chrono::steady_clock::now();
            // Sends and waits from inside a window callback. answered is true only when the send
            // succeeded, Wait ended within kWaitMs and the request was not aborted.
            answered = SendLine("REQ 7\r\n", 0) == 0 && request->Wait(nettest::kWaitMs) && !request->IsAborted();
            answerTime = std::chrono::steady_clock::now() - start;
            RemoveRequest(request);
            Release(request);
        }
    }
    std::atomic<uint64_t> handled{0};
    int outOfOrder = 0;
    bool answered = false;
    std::chrono::steady_clock::duration answerTime{};
};

TEST(FramingBackPressure, FloodAgainstASlowHandlerKeepsMemoryBoundedAndEveryLineInOrder)
{
    nettest::App();
    auto* framing = new SlowFraming;
    {
        LoopbackPeer peer;
        nettest::TestVane vane(framing);
        ASSERT_EQ(vane.Connect(peer.Host().c_str(), peer.Port(), nullptr, nullptr, 0, 0), 0);
        ASSERT_TRUE(peer.Accept());
        // Peak and starting resident memory are taken after the connection exists, so only the
        // flood's growth is measured.
        ASSERT_TRUE(nettest::ResetPeakRss());
        const long before = nettest::StatusKiB("VmRSS");

        std::atomic<bool> asked{false}, done{false};
        std::atomic<uint64_t> sent{0};
        // Sets asked once the handler's request has arrived whole; the writer appends the reply to
        // its next block.
        std::thread asker([&] { asked = peer.Read(7) == "REQ 7\r\n"; });
        // Ten seconds of event lines as long as the server's, as fast as the
        // connection takes them (at most two million); the reply goes behind
        // the lines written meanwhile.
        std::thread writer([&] {
            // The rest takes 71 bytes, so each line is 78 to 84 bytes. Two million of them come to
            // far more than the 64 MiB growth allowed below.
            const std::string rest = " <CTICMD EVENT=\"LINECALLSTATE\" LINEID=\"12\" CALLSTATE=\"4\" DETAIL=\"0\"/>\r\n";
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            uint64_t n = 0;
            bool replied = false;
            while (std::chrono::steady_clock::now() < end && n < 2000000) {
                std::string block;
                for (int k = 0; k < 1024; ++k)
                    block += "EVENT " + std::to_string(n++) + rest;
                if (asked && !replied) {
                    block += "REPLY 7\r\n";
                    replied = true;
                }
                if (!peer.Write(block))
                    break;
                sent = n;
            }
            done = true;
        });
        // Succeeds only after the writer has finished and every line written has been handled.
        const bool all = PumpUntil([&] { return done && framing->handled == sent; }, 120000);
        writer.join();
        asker.join();
        const long peak = nettest::StatusKiB("VmHWM");
        EXPECT_TRUE(all) << framing->handled << " of " << sent;
        EXPECT_EQ(framing->outOfOrder, 0);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(framing->answered) << "the request waited for its reply in vain";
        std::printf("flood: %llu lines, resident memory %ld KiB before, peak %ld KiB (+%ld KiB); reply after %lld ms\n",
                    static_cast<unsigned long long>(sent.load()), before, peak, peak - before,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(framing->answerTime).count()));
        if (!nettest::kSanitized) {
            // Only checked without sanitizers, whose own memory use would swamp the measure.
            EXPECT_LT(peak - before, 64 * 1024) << "KiB more at the peak";
        }
    }
    // Peer and vane have gone; this pumps queued window work before the test's reference to the
    // framing goes.
    PumpUntil([] { return false; }, 20);
    Release(framing);
}

// A derived framing told of a lost connection through the documented hook,
// with or without calling the framing's own OnDisconnected.
class HookedFraming : public WindowFraming {
public:
    explicit HookedFraming(bool callBase) : m_bCallBase(callBase) {}
    // The parameter decides whether the base OnDisconnected runs. Both variants must give one hook
    // and one window disconnect.
    void OnDisconnected() override
    {
        ++hooks;
        if (m_bCallBase)
            VaneFraming::OnDisconnected();
    }
    std::atomic<int> hooks{0};

private:
    const bool m_bCallBase;
};

// Returns 0 when no connection is attached. A connection returned by GetSafeVaneCon is released
// here after its serial is read.
uint64_t AttachedSerial(VaneFraming* framing)
{
    VaneCon* con = framing->GetSafeVaneCon();
    const uint64_t serial = con ? con->Serial() : 0;
    if (con)
        Release(con);
    return serial;
}

class FramingDisconnectHook : public testing::TestWithParam<bool> {};

TEST_P(FramingDisconnectHook, RunsOncePerLostAttachedConnection)
{
    nettest::App();
    auto* framing = new HookedFraming(GetParam());
    {
        LoopbackPeer first, second;
        nettest::TestVane vane(framing);
        ASSERT_EQ(vane.Connect(first.Host().c_str(), first.Port(), nullptr, nullptr, 0, 0), 0);
        ASSERT_TRUE(first.Accept());
        ASSERT_EQ(vane.Connect(second.Host().c_str(), second.Port(), nullptr, nullptr, 0, 0), 0);
        ASSERT_TRUE(second.Accept());
        // The second Connect leaves the newer connection attached; its serial identifies it in the
        // disconnect later.
        const uint64_t newer = AttachedSerial(framing);

        // The end of the older connection is no loss: the newer one stays attached.
        first.Close();
        ASSERT_TRUE(nettest::WaitUntil([&] { return vane.ConnectionCount() == 1; }));
        EXPECT_EQ(framing->hooks, 0);
        EXPECT_EQ(AttachedSerial(framing), newer);

        VaneCallParams reply;
        auto* request = new VaneAsyncRequest(4, &reply);
        framing->AddRequest(request);
        // Closing the attached connection must abort the pending request and give exactly one hook
        // and one window disconnect, naming the newer connection.
        second.Close();
        EXPECT_TRUE(request->Wait(nettest::kWaitMs));
        EXPECT_TRUE(request->IsAborted());
        framing->RemoveRequest(request);
        EXPECT_TRUE(PumpUntil([&] { return framing->disconnects > 0; }));
        PumpUntil([] { return false; }, 50);
        EXPECT_EQ(framing->hooks, 1);
        EXPECT_EQ(framing->disconnects, 1);
        EXPECT_EQ(framing->lastDisconnected, newer);
        EXPECT_EQ(AttachedSerial(framing), 0u);
    }
    PumpUntil([] { return false; }, 20);
    Release(framing);
}

INSTANTIATE_TEST_SUITE_P(Hooks, FramingDisconnectHook, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "calling_base" : "alone"; });

} // namespace
