// CSocketServer: our small stand-in for the completion-port socket server kit, on epoll.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "telephony/net/serverkit/CIOBuffer.h"
#include "telephony/net/ESocketEvent.h"
#include "telephony/net/EUnknown.h"

// I/O threads wait on one epoll set. A socket is armed for one event at a
// time (EPOLLONESHOT), so the reads of one connection complete in order and
// never on two threads at once; the next read is armed by Read, which the
// read-completed notification calls. Writes are queued per socket and
// written as the peer takes them, so no caller ever waits for a peer.
//
// The epoll set names a socket by its number, not its address: an event
// that comes after the socket was closed finds no socket and is dropped, so
// a closed socket is freed as soon as nothing else holds it.
class CSocketServer {
public:
    class Socket : public EUnknown {
    public:
        explicit Socket(CSocketServer& server, int fd) : m_server(server), m_fd(fd) {}
        ~Socket() override;
        // Arms the next read into the buffer (a reference passes), or into a
        // new one made when bytes come.
        void Read(CIOBuffer* buffer = nullptr);
        // Queues the buffer's bytes (a reference passes) behind the earlier
        // writes; each buffer written whole is reported with WriteCompleted.
        // False when the socket is closed (the buffer is released unwritten).
        // A peer that takes nothing for the server's write wait while bytes
        // wait has its connection closed with a reset, its queue unwritten.
        // So has a peer whose queue would pass the server's write queue
        // limit: the write is refused (false), and the peer never sees a
        // later message after a missing one. An empty queue takes any one
        // buffer, however large.
        bool Write(CIOBuffer* buffer);
        bool Write(const char* bytes, size_t length);
        void Shutdown(int how);
        // While held, the socket reads nothing: the peer's bytes wait in the
        // system's buffers and TCP slows the peer down. A peer's close is
        // seen once reading goes on.
        void HoldReads(bool hold);
        // The ordinary close: the closing and closed notifications follow.
        void Close();
        // Close with a reset instead of an orderly end.
        void AbortiveClose();
        // The user slot holds one reference; reading it adds one for the caller.
        void SetUserPtr(EUnknown* object);
        EUnknown* GetUserPtr();
        // Capacity of the buffer the next read goes into, 0 for a new one.
        size_t ReadBufferSize() const { return m_readBufferSize; }
        // What its write queue holds (charged), and since when its oldest
        // unsent byte waits (steady clock, ms; 0 with an empty queue).
        int64_t QueuedCharge() const { return m_queuedCharge.load(); }
        int64_t OldestQueuedMs() const { return m_oldestQueued.load(); }
        CSocketServer& Server() const { return m_server; }

    private:
        friend class CSocketServer;
        // Under m_lock: writes what the socket takes; false on a hard error.
        bool Flush(std::vector<CIOBuffer*>& written);
        // Under m_lock: asks epoll for what the socket waits for now.
        void UpdateInterest();
        void SetWriteBlocked(bool blocked);

        CSocketServer& m_server;
        std::mutex m_lock;
        int m_fd;
        uint64_t m_id = 0;
        bool m_bClosed = false;
        bool m_bRegistered = false;
        int m_nInEvent = 0; // I/O threads handling its event; the last one arms again
        bool m_bReading = false;            // a read is posted
        CIOBuffer* m_pReadBuffer = nullptr; // its buffer, or none for a new one
        std::atomic<size_t> m_readBufferSize{0};
        bool m_bReadsHeld = false;
        struct Queued {
            CIOBuffer* buffer; // one reference
            std::chrono::steady_clock::time_point since;
        };
        std::deque<Queued> m_writeQueue;
        size_t m_writeOffset = 0; // bytes of the first one written
        size_t m_queuedBytes = 0; // not yet written, in the whole queue
        std::atomic<int64_t> m_queuedCharge{0}; // what the queue's buffers are charged
        std::atomic<int64_t> m_oldestQueued{0}; // steady clock, ms, of the first one; 0 when empty
        bool m_bWriteBlocked = false;
        std::chrono::steady_clock::time_point m_lastWrite;
        EUnknown* m_pUser = nullptr;
        std::shared_ptr<CBufferMeter> m_meter; // charged kSocketCost, if accepted
        // The server's count of what closed sockets still hold, if accepted.
        std::shared_ptr<std::atomic<int64_t>> m_gone;
    };

    static constexpr uint32_t kWriteWaitMs = 30000;
    static constexpr size_t kWriteQueueLimit = 8 * 1024 * 1024;
    static constexpr int kAcceptPauseMs = 200;
    // How long new connections wait in the system's queue before the server
    // looks again for room in the held total.
    static constexpr int kRoomPauseMs = 20;
    // What an accepted connection holds besides its buffers, from its accept
    // until the last event naming it is handled: the socket, its connection
    // and notify objects, its events in the pool. Charged to the total, so a
    // peer that has gone holds nothing outside it.
    static constexpr int64_t kSocketCost = 8 * 1024;

    CSocketServer(const std::string& address, uint16_t port, size_t maxFreeSockets, size_t maxFreeBuffers,
                  size_t bufferSize, size_t ioThreads, bool inOrderReads = true, bool altRead = false);
    CSocketServer(const CSocketServer&) = delete;
    CSocketServer& operator=(const CSocketServer&) = delete;
    virtual ~CSocketServer();

    // Binds, listens and starts the I/O threads; raises CKitException on failure.
    void Start();
    void StartAcceptingConnections();
    void StopAcceptingConnections();
    // While set, every accepted socket is closed at once with a reset.
    void SetRejectIncoming(bool reject) { m_bReject = reject; }
    void InitiateShutdown();
    void WaitForShutdownToComplete();
    // Only once the I/O threads have ended (WaitForShutdownToComplete).
    void ReleaseSockets();
    uint16_t BoundPort() const { return m_wBoundPort; }
    // A buffer for what is read: counted in HeldBytes until released.
    CIOBuffer* Allocate(size_t size = 0) { return new CIOBuffer(size ? size : m_bufferSize, m_held); }
    // The total that every buffer of the server is charged to; before Start
    // it may be one shared with other served connections.
    const std::shared_ptr<CBufferMeter>& HeldMeter() const { return m_held; }
    void ShareHeldMeter(std::shared_ptr<CBufferMeter> meter) { m_held = std::move(meter); }
    // After a read, a queued write, and now and then: makes room when the
    // held total passed its limit (the server's own rule of whom to reset).
    virtual void KeepHeldBytesBounded() = 0;
    // Before a connection is accepted: true when the held total has room
    // for bytes more; without room it stays in the system's queue.
    virtual bool MakeRoomFor(int64_t bytes) { return HeldBytes() + bytes <= m_held->Limit(); }
    // What closed sockets still hold until the last event naming them is
    // handled: freed without any reset.
    int64_t GoneBytes() const { return m_gone->load(); }
    // The usual size of a read buffer; one read takes at most this many bytes.
    size_t BufferSize() const { return m_bufferSize; }
    // The capacity of every buffer made by Allocate and not released yet.
    int64_t HeldBytes() const { return m_held->Held(); }
    // How long queued bytes wait for a peer that takes nothing; tests shorten it.
    void SetWriteWaitMs(uint32_t ms) { m_writeWaitMs = ms; }
    uint32_t WriteWaitMs() const { return m_writeWaitMs; }
    // Bytes a socket's write queue may hold; tests and benchmarks change it.
    void SetWriteQueueLimit(size_t bytes) { m_writeQueueLimit = bytes; }
    size_t WriteQueueLimit() const { return m_writeQueueLimit; }
    // The sockets the server holds: those not closed yet.
    size_t SocketCount();
    // The same sockets, each with a reference for the caller.
    std::vector<Socket*> OpenSockets();

protected:
    virtual void OnConnectionEstablished(Socket* socket, CIOBuffer* address) = 0;
    virtual void OnConnectionClientClose(Socket*) {}
    virtual void OnConnectionReset(Socket*) {}
    // true: the socket closes in order; false: with a reset.
    virtual bool OnConnectionClosing(Socket*) { return false; }
    virtual void OnConnectionClosed(Socket*) {}
    virtual void ReadCompleted(Socket* socket, CIOBuffer* buffer) = 0;
    virtual void WriteCompleted(Socket*, CIOBuffer*) {}
    virtual void OnShutdownInitiated() {}
    virtual void OnError(const std::string&) {}

private:
    void IoThread();
    void AcceptAll();
    // Out of descriptors the queued connections stay readable: the listening
    // socket leaves the epoll set for a pause instead of waking every I/O
    // thread at once, again and again.
    void PauseAccepting(int ms);
    void ResumeAcceptingAfterPause();
    // The socket of an epoll event with a reference for the caller, or none.
    Socket* Find(uint64_t id);
    void SocketReady(Socket* socket, uint32_t events);
    // One read and its completion; true when bytes came.
    bool ReadOnce(Socket* socket);
    void ReportWritten(Socket* socket, std::vector<CIOBuffer*>& written);
    void CloseSocket(Socket* socket, bool abortive);
    // Closes the sockets whose queued bytes found no taker for the write wait.
    void CloseStalledWriters();
    int StallCheckMs() const { return int(std::clamp<uint32_t>(m_writeWaitMs / 4, 10, 1000)); }
    int WaitMs() const { return m_acceptPausedUntil ? std::min(StallCheckMs(), kRoomPauseMs) : StallCheckMs(); }

    std::string m_strAddress;
    uint16_t m_wPort;
    uint16_t m_wBoundPort = 0;
    size_t m_bufferSize;
    std::shared_ptr<CBufferMeter> m_held = std::make_shared<CBufferMeter>();
    std::shared_ptr<std::atomic<int64_t>> m_gone = std::make_shared<std::atomic<int64_t>>(0);
    std::atomic<uint32_t> m_writeWaitMs{kWriteWaitMs};
    std::atomic<size_t> m_writeQueueLimit{kWriteQueueLimit};
    size_t m_ioThreads;
    int m_listen = -1;
    int m_epoll = -1;
    ESocketEvent m_evStop;
    std::atomic<bool> m_bAccepting{false};
    std::atomic<bool> m_bReject{false};
    std::atomic<bool> m_bShutdown{false};
    std::atomic<int64_t> m_nextStallCheck{0}; // steady clock, ms
    std::atomic<int> m_nBlockedWriters{0};
    std::atomic<int64_t> m_acceptPausedUntil{0}; // steady clock, ms; 0 while accepting
    std::vector<std::thread> m_threads;
    std::mutex m_socketsLock;
    uint64_t m_nextId = 2; // 0 and 1 tag the stop event and the listening socket
    std::unordered_map<uint64_t, Socket*> m_sockets; // one reference each
};
