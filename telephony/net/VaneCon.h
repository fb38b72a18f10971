// VaneCon: one TCP connection with its sender and receiver threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "telephony/net/EEvent.h"
#include "telephony/net/ESocketEvent.h"
#include "telephony/net/EUnknown.h"

struct sockaddr_in;
class Vane;
class VaneMessage;
class VaneMessageOut;
class VaneNotify;
class VaneHeldBytes;

// Incoming bytes: socket -> sender thread -> received queue -> receiver
// thread -> notify object (OnReceive). Outgoing: SendMsg -> send queue ->
// sender thread -> socket, in chunks of at most 25000 bytes; a send that
// would block parks the message until the socket is writable again.
//
// Back-pressure: the sender stops reading while kReceiveBacklog bytes, read
// and not yet handled, wait in the received queue and in the notify object
// (its ReceiveBacklog), so that TCP slows the peer down; nothing is dropped.
// While the notify object awaits a reply it reads on, so that a waiting
// request finds its reply behind the queued data, but never past
// kHoldLimit: there it stops, and once the receiver has looked at all that
// was read the notify object is told (OnHoldLimit) to end the wait.
//
// An accepted connection (the listening thread's) is a served one: what it
// holds for its client (the read buffer, the received queue, what the notify
// object keeps, the send queue) is charged to its manager's served total
// (Vane::ServedBytes), shared with the socket server's connections. Its send
// queue takes at most kSendQueueLimit bytes (an empty queue takes any one
// message): a message past it is refused and the connection reset, so the
// client never sees a later message after a missing one; so is a client
// that takes nothing for the manager's write wait while bytes wait. While
// the served total is past its limit it reads nothing until room is made.
// Messages left unsent when a connection ends complete with m_lResult -1.
// Every such reset reaches the client as a reset, never as an orderly end,
// and the system drops the socket's buffers at once. A connection reset for
// room lets go of its queues and its notify object's half message at once
// (read after the reset goes to nobody); its read buffer and threads stay
// charged until they have ended.
//
// Its events get their descriptors when StartThreads checks them: a
// connection without threads (the socket server's) holds none.
//
// The creator's reference passes to the sender thread, which releases it
// when it ends; the receiver holds its own. The socket is non-blocking once
// the sender thread runs, and is only shut down or reset (never closed)
// while the threads may use it; the destructor closes it.
class VaneCon : public EUnknown {
public:
    static constexpr uint32_t kReceiveBuffer = 20000;
    static constexpr uint32_t kSendChunk = 25000;
    static constexpr uint32_t kReleaseWaitMs = 10000;
    static constexpr uint32_t kSocksWaitMs = 60000;
    static constexpr uint32_t kConnectWaitMs = 20000;
    static constexpr uint64_t kReceiveBacklog = 2 * 1024 * 1024;
    static constexpr uint64_t kHoldLimit = 64 * 1024 * 1024;
    static constexpr uint64_t kReceivedQueueBound = 256 * 1024;
    static constexpr uint64_t kSendQueueLimit = 8 * 1024 * 1024;
    // What a queued message holds besides its bytes.
    static constexpr int64_t kMessageOverhead = 128;
    // What each thread of a served connection holds in use (its stack's
    // pages and its allocations), charged with the connection.
    static constexpr int64_t kThreadCost = 48 * 1024;
    // What a served connection holds from its accept to its end: the
    // sender's read buffer and the two threads.
    static constexpr int64_t kServedBase = kReceiveBuffer + 2 * kThreadCost;
    // How often a served connection that stopped reading past the served
    // total looks whether there is room again.
    static constexpr int kRoomLookMs = 50;

    VaneCon();
    ~VaneCon() override;

    // Virtual operations in slot order.
    virtual void ClearQueues();
    virtual int32_t StartThreads();
    virtual int32_t Accept(int socket, const char* peer, int32_t port);
    // flags bit 0: connect to the SOCKS5 proxy socksHost:socksPort and let it
    // reach host:port; the result is then the handshake's (10060 when the
    // proxy does not answer in time). A TCP handshake not done within
    // ConnectWaitMs gives 10060; a port outside 0-65535 gives 10022.
    virtual int32_t Connect(const char* host, int32_t port, void* context, const char* socksHost,
                            int32_t socksPort, int32_t flags);
    virtual int32_t Disconnect();
    // The caller's reference passes to the connection in every case.
    virtual int32_t SendMsg(VaneMessageOut* message);
    virtual VaneMessageOut* GetNextMsg();
    virtual void DispatchReceived();
    virtual void QueueReceived(VaneMessage* message);
    virtual bool IsMessageBased();
    virtual void SetNotify(VaneNotify* notify);
    virtual int32_t CreateNotify();
    virtual VaneNotify* GetNotify();
    virtual int32_t WaitForRelease();
    virtual void OnThreadStop();
    virtual void OnThreadStart();

    void SetManager(Vane* manager) { m_pManager = manager; }
    Vane* GetManager() const { return m_pManager; }
    bool IsConnected() const { return m_bConnected.load(); }
    const char* PeerName() const { return m_szPeerName; }
    int32_t PeerPort() const { return m_lPeerPort; }
    int Socket() const { return m_socket; }
    // Tells connections apart after they are gone (addresses are reused); never 0.
    uint64_t Serial() const { return m_serial; }
    // Connect waits for the TCP handshake at most this long (its own limit otherwise).
    void LimitConnectWait(uint32_t ms) { m_connectWaitLimit = ms; }
    // A served connection: what it holds now, charged to its manager's
    // total, and since when its oldest unsent byte waits (steady clock, ms;
    // 0 when nothing waits).
    int64_t HeldBytes() const { return m_held.load(); }
    int64_t OldestUnsentMs() const { return m_oldestUnsentMs.load(); }
    bool IsServed() const { return m_pServed != nullptr; }
    // The served total this connection's bytes are charged to; none for a
    // connection this side opened.
    virtual std::shared_ptr<VaneHeldBytes> ServedMeter() const { return m_pServed; }
    // What its notify object charges to the served total itself (its
    // CarriedBytes), besides HeldBytes.
    int64_t CarriedByNotify();
    // Disconnect has run: what it holds goes once its threads have ended.
    bool IsEnding() const { return m_bShutDown.load(); }
    // Ends the connection with a reset, to make room in the served total;
    // its queues go at once, what is read after it goes to nobody.
    void ResetForRoom();
    // After ResetForRoom, from a thread holding no lock: the notify
    // object's half message goes as well, and its charge with it.
    void LetGoOfUnfinished();
    // Any thread: the notify object's backlog fell below half the limit, or it
    // awaits a reply now; a sender that stopped reading looks again.
    virtual void ResumeReading() { m_evReadResume.Set(); }

protected:
    // Seams for tests and derived connections. BeginThread starts the
    // sender or receiver thread (false when it cannot); PrepareSocket is the
    // sender's set-up (non-blocking socket), answering 0 or a Windows Sockets
    // error; SendChunk writes once and answers the bytes sent or -1 with the
    // Windows Sockets error in *error.
    virtual bool BeginThread(bool sender);
    virtual int32_t PrepareSocket();
    virtual int32_t SendChunk(const char* bytes, uint32_t length, int32_t* error);
    // How long Connect waits for the proxy's handshake.
    virtual uint32_t SocksWaitMs() const { return kSocksWaitMs; }
    // How long Connect waits for the TCP handshake.
    virtual uint32_t ConnectWaitMs() const { return kConnectWaitMs; }
    // For connections that run without the two threads (the socket server's).
    void SetConnected(bool connected) { m_bConnected = connected; }
    void SetPeer(const char* name, int32_t port);

private:
    static void SenderThreadFunc(VaneCon* con);
    static void ReceiverThreadFunc(VaneCon* con);
    void SenderRun();
    void ReceiverRun();
    // Returns false when the thread has to leave.
    bool SendLoop(VaneMessageOut*& inProgress);
    bool ReadOnce(char* buffer);
    bool MayRead();
    static void Complete(VaneMessageOut* message);
    // A queued message left the connection, sent or not: completes and releases it.
    void Finish(VaneMessageOut* message, bool sent);
    void ClearSendQueue();
    void Charge(int64_t bytes);
    void Discharge(int64_t bytes);
    // Charges what the notify object keeps now, instead of what it kept before.
    void RechargeNotify();
    // Sender thread, holding no lock: resets for room past the served total.
    void MakeRoomWhenOver();
    // Sender thread: how long to wait for the socket before the write wait ends.
    int StallWaitMs(bool sending) const;
    bool Stalled(bool sending) const;
    // Resets the TCP connection at once; the descriptor stays open. Only on
    // the sender thread: the other threads never touch the socket.
    void AbortSocket();
    // Undoes a start that failed: ends the connection and detaches it from its notify object.
    void AbandonStart();
    int32_t ConnectThroughSocks(const char* host, int32_t port);
    int32_t ConnectSocket(const sockaddr_in& address);
    uint32_t m_connectWaitLimit = kConnectWaitMs;

    const uint64_t m_serial;
    std::thread m_senderThread;
    std::thread m_receiverThread;
    bool m_bSenderStarted = false;
    bool m_bReceiverStarted = false;
    EEvent m_senderEnded{true};
    EEvent m_receiverEnded{true};

    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bDrainOnStop{false};
    std::deque<VaneMessageOut*> m_sendQueue;
    std::mutex m_sendLock;
    std::deque<VaneMessage*> m_receivedQueue;
    std::mutex m_receivedLock;
    std::atomic<uint64_t> m_receivedBytes{0}; // in the received queue
    std::shared_ptr<VaneHeldBytes> m_pServed;  // an accepted connection's total
    std::shared_ptr<ESocketEvent> m_pRoom;     // set when it has let go of all it held
    std::atomic<bool> m_bResetWanted{false};   // the sender aborts the socket as it leaves
    std::atomic<int64_t> m_held{0};            // charged to it
    std::atomic<int64_t> m_notifyHeld{0};      // of that, what the notify object keeps
    std::atomic<uint64_t> m_sendQueued{0};     // bytes queued or in progress
    std::atomic<int64_t> m_oldestUnsentMs{0};
    std::atomic<int64_t> m_lastSendMs{0};      // bytes went out, or the first waited
    std::atomic<bool> m_bAtHoldLimit{false};   // reading stopped there while a request waits
    bool m_bWaitingForRoom = false;            // sender thread: not reading while the served total is over
    ESocketEvent m_evReadResume{ESocketEvent::Made::OnFirstUse};
    ESocketEvent m_evSendQueued{ESocketEvent::Made::OnFirstUse};
    ESocketEvent m_evDataReceived{ESocketEvent::Made::OnFirstUse};
    std::atomic<int32_t> m_lSenderSetupError{0};
    int m_socket = -1;
    std::atomic<bool> m_bShutDown{false};
    Vane* m_pManager = nullptr;
    std::mutex m_notifyLock;
    VaneNotify* m_pNotify = nullptr;
    char m_szPeerName[512] = {};
    int32_t m_lPeerPort = 0;
    void* m_pContext = nullptr;
    EEvent m_startEvent{false, true};
    ESocketEvent m_hEventThreadShutdown{ESocketEvent::Made::OnFirstUse};
};
