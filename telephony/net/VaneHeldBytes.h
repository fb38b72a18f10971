// VaneHeldBytes: the one total of what the served connections hold, on both listening paths.
#pragma once

#include <atomic>
#include <cstdint>

// Every buffer kept for a served client is charged here from its allocation
// to its release: read buffers, unfinished and unhandled messages, write and
// send queues, of the socket server's connections and of the listening
// thread's alike. Past the limit the path that charged resets the connection
// holding the most (each path knows its own connections).
//
// The allocator keeps the pages of blocks freed in the middle of its heaps:
// once a burst of more than kGiveBackAfter has gone down to a quarter, what
// is free goes back to the system; so it does on a look now and then
// (GiveBackIfDue, from the paths' own threads) once kGiveBackOnLook was let
// go, or anything at all once no connection holds anything: the tail of a
// burst, and what the connections held besides buffers.
//
// The allocator also keeps the top of each thread's heap up to its trim
// threshold, which no trim reaches, and by default raises that threshold
// to twice the largest block freed (up to 64 MiB): after a few long lines
// every one of the heaps of a thousand connection threads keeps megabytes.
// Serving fixes both thresholds at their usual 128 KiB (FixAllocatorThresholds).
class VaneHeldBytes {
public:
    static constexpr int64_t kLimit = 256 * 1024 * 1024;
    static constexpr int64_t kGiveBackAfter = 32 * 1024 * 1024;
    static constexpr int64_t kGiveBackOnLook = 4 * 1024 * 1024;
    static constexpr int64_t kGiveBackEveryMs = 1000;
    static constexpr int kAllocatorThreshold = 128 * 1024;

    // Once per process, before anything is served: blocks from
    // kAllocatorThreshold on are mapped apart, and a heap keeps at most that
    // much unused at its top. A process-wide setting of the C allocator.
    static void FixAllocatorThresholds();

    void Charge(int64_t bytes);
    void Discharge(int64_t bytes);
    int64_t Held() const { return m_held.load(); }
    int64_t Limit() const { return m_limit.load(); }
    void SetLimit(int64_t bytes) { m_limit = bytes; }
    bool Over() const { return Held() > Limit(); }
    // Gives memory back when more than kGiveBackOnLook was let go since it
    // last did, or anything while nothing is held; at most once per
    // kGiveBackEveryMs. True when it did.
    bool GiveBackIfDue();
    // How often memory went back to the system.
    int GiveBacks() const { return m_giveBacks.load(); }

private:
    std::atomic<int64_t> m_held{0};
    std::atomic<int64_t> m_limit{kLimit};
    std::atomic<int64_t> m_highWater{0}; // since memory last went back
    std::atomic<int> m_giveBacks{0};
    std::atomic<int64_t> m_freed{0};       // let go since memory last went back
    std::atomic<int64_t> m_nextLookMs{0};  // steady clock
    void GiveBack();
};
