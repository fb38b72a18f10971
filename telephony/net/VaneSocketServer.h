// VaneSocketServer: the listening socket server; cuts each connection's bytes into messages.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "telephony/net/serverkit/CSocketServer.h"

class VaneThreadPool;

// Messages by the protocol of each read buffer: 0 binary frames (up to the
// first 0xEE), 1 text lines (up to the first line feed), 3 HTTP requests (the
// whole buffer once complete), 4 length-prefixed records. Detection per
// buffer gives 0 or 1; 3 and 4 only come forced through SetProtocol.
//
// Cutting looks at each byte once: a buffer remembers how far it was
// scanned, messages are cut by offset and the rest moves to the front once
// per read. A buffer grown for a long message goes back to the usual size
// once that message is handed on or thrown away.
//
// What all connections hold unfinished (read buffers), unhandled (messages
// in the pool) or unsent (write queues) is charged to the held total
// (VaneHeldBytes), which the listening thread's connections may share. Past
// its limit the connection holding the most is reset and logged; of equal
// holders, the one whose oldest unsent byte has waited longest.
// What closed connections hold until the pool gets to them counts as freed
// already; while the rest passes the limit no new connection is taken.
class VaneSocketServer : public CSocketServer {
public:
    static constexpr size_t kMaxBuffered = 20000000;
    static constexpr int64_t kHeldLimit = VaneHeldBytes::kLimit;

    VaneSocketServer(const std::string& address, uint16_t port, size_t freeSockets, size_t freeBuffers,
                     size_t bufferSize, VaneThreadPool* pool, size_t ioThreads);

    // Accepts -1, 0, 1, 3 and 4; any other value leaves the protocol as it was.
    void SetProtocol(int32_t protocol);
    int32_t Protocol() const { return m_lProtocol.load(); }
    static size_t MinimumMessageSize() { return 3; }
    int32_t ConnectionCount() const { return m_lConnections.load(); }
    void SetHeldLimit(int64_t bytes) { HeldMeter()->SetLimit(bytes); }
    int64_t HeldLimit() const { return HeldMeter()->Limit(); }
    // The most bytes one read handed on besides its longest message (which
    // alone may pass any bound).
    size_t PeakHandedOnBesideLongest() const { return m_peakBesideLongest; }

    // Dispatches every complete message of the buffer; answers the buffer to
    // read into next (with a reference for the caller), or none for a new one.
    CIOBuffer* ProcessReadBuffer(Socket* socket, CIOBuffer* buffer);
    // Size of the first complete message, or 0 while incomplete.
    size_t GetMessageSize(Socket* socket, CIOBuffer* buffer);

    static bool HasHttpHeaders(const std::string& text);
    static std::optional<std::string> GetHttpField(const std::string& text, const std::string& name,
                                                   const std::string& terminator);
    static bool IsHttpComplete(const std::string& text);
    static bool IsExpectContinue(const std::string& text);

    // Resets connections while the held bytes pass the limit.
    void KeepHeldBytesBounded() override;
    bool MakeRoomFor(int64_t bytes) override;
    // After a round that resets could not bring under the limit, the next
    // waits until the held bytes have grown by this much.
    static constexpr int64_t kLookAgainAfter = 1024 * 1024;
    // ... or once this long has passed: a new connection waiting for room
    // must not wait for more bytes that may never come.
    static constexpr int64_t kLookAgainMs = 100;

protected:
    void OnConnectionEstablished(Socket* socket, CIOBuffer* address) override;
    void OnConnectionClientClose(Socket* socket) override;
    void OnConnectionReset(Socket* socket) override;
    bool OnConnectionClosing(Socket* socket) override;
    void OnConnectionClosed(Socket* socket) override;
    void ReadCompleted(Socket* socket, CIOBuffer* buffer) override;
    void WriteCompleted(Socket* socket, CIOBuffer* buffer) override;
    void OnShutdownInitiated() override;
    void OnError(const std::string&) override {}

private:
    // What one read handed on to the pool.
    struct HandedOn {
        uint64_t cost = 0;
        size_t bytes = 0;
        size_t longest = 0;
    };
    CIOBuffer* CutMessages(Socket* socket, CIOBuffer* buffer, HandedOn& handedOn);
    // The rest of the buffer from offset on, in the buffer to read into next.
    CIOBuffer* KeepRest(CIOBuffer* buffer, size_t offset);
    // GetMessageSize for the message that starts at offset.
    size_t MessageSize(Socket* socket, CIOBuffer* buffer, size_t offset);
    void DispatchMessage(Socket* socket, CIOBuffer* message, HandedOn& handedOn);
    // What each connection that holds anything holds, and why.
    struct Holder;
    std::vector<Holder> Holders(const std::vector<Socket*>& open);
    // What is held past the limit, not counting what closed sockets still hold.
    int64_t Excess() const { return HeldBytes() - GoneBytes() - HeldLimit(); }
    // Resets connections while the held bytes and need pass the limit.
    void MakeRoom(int64_t need);
    // Resets the largest holders until the held bytes and need are under the
    // limit, unless resetting every holder would not get there.
    void ResetRound(int64_t need);
    // Marks the connection of a socket about to be reset for room.
    void ForRoom(Socket* socket);
    // Lets go of a reset connection's messages waiting in the pool; their cost.
    uint64_t DropUnhandled(Socket* socket);
    void LogReset(const Holder& victim);
    VaneThreadPool* Pool() const { return m_pPool.load(); }

    std::atomic<int32_t> m_lConnections{0};
    std::atomic<int32_t> m_lProtocol{-1};
    std::atomic<VaneThreadPool*> m_pPool;
    std::atomic<size_t> m_peakBesideLongest{0};
    std::mutex m_resetLock;
    std::atomic<int64_t> m_futileAt{0}; // held bytes after a round that could not get under; 0: none
    std::atomic<int64_t> m_futileMs{0}; // when (steady clock)
};
