// VaneCon: connecting, accepting, queues, notify object and the end of a connection.
#include "telephony/net/VaneCon.h"

#include <algorithm>
#include <atomic>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "telephony/net/Vane.h"
#include "telephony/net/VaneHeldBytes.h"
#include "telephony/net/VaneMessageOut.h"
#include "telephony/net/VaneSteadyMs.h"
#include "telephony/net/VaneNotify.h"
#include "telephony/net/VaneSocks.h"
#include "telephony/net/WinsockError.h"

namespace {

void CopyPeer(char (&target)[512], const char* text)
{
    std::strncpy(target, text ? text : "", sizeof target - 1);
    target[sizeof target - 1] = 0;
}

// A dotted address is taken as it is; anything else is resolved by name.
// The end of a non-blocking connect: 0, its error, or 10060 after waitMs.
int32_t WaitForConnect(int socket, uint32_t waitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{socket, POLLOUT, 0};
        const int n = poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return WinsockErrorFromErrno(errno);
        if (n == 0)
            return WSAETIMEDOUT;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return WinsockErrorFromErrno(errno);
        return error ? WinsockErrorFromErrno(error) : 0;
    }
}

bool ResolveIPv4(const char* host, in_addr* address)
{
    if (!host || !*host)
        return false;
    if (inet_aton(host, address))
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result)
        return false;
    *address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
    freeaddrinfo(result);
    return true;
}

std::atomic<uint64_t> g_nextSerial{1};

} // namespace

VaneCon::VaneCon() : m_serial(g_nextSerial++) {}

VaneCon::~VaneCon()
{
    if (m_pManager)
        m_pManager->RemoveConnection(this);
    ClearQueues();
    // The last release may come from one of our own threads: that one is
    // past its last use of the object and is left to finish on its own.
    for (std::thread* t : {&m_senderThread, &m_receiverThread}) {
        if (!t->joinable())
            continue;
        if (t->get_id() == std::this_thread::get_id())
            t->detach();
        else
            t->join();
    }
    if (m_pNotify)
        Release(m_pNotify);
    if (m_socket >= 0)
        close(m_socket);
    Discharge(m_held.load()); // the read buffer and anything still counted
    if (m_pRoom)
        m_pRoom->Set();
}

void VaneCon::ClearQueues()
{
    std::deque<VaneMessage*> received;
    {
        std::lock_guard lock(m_receivedLock);
        received.swap(m_receivedQueue);
    }
    for (VaneMessage* m : received) {
        m_receivedBytes -= m->Length();
        Discharge(int64_t(m->Length()) + kMessageOverhead);
        Release(m);
    }
    ClearSendQueue();
}

void VaneCon::SetPeer(const char* name, int32_t port)
{
    CopyPeer(m_szPeerName, name);
    m_lPeerPort = port;
}

int32_t VaneCon::StartThreads()
{
    // Out of descriptors the events cannot be made, and threads waiting on
    // them could never be told to end: no start at all.
    for (const ESocketEvent* event : {&m_evReadResume, &m_evSendQueued, &m_evDataReceived, &m_hEventThreadShutdown})
        if (!event->IsValid())
            return -1;
    m_startEvent.Reset();
    if (!BeginThread(false))
        return -1;
    m_bReceiverStarted = true;
    m_startEvent.Wait();

    m_startEvent.Reset();
    if (!BeginThread(true))
        return -2;
    m_bSenderStarted = true;
    m_startEvent.Wait();
    // A sender that could not set up its socket has ended without taking
    // over the creation reference: the start failed.
    return m_lSenderSetupError.load() ? -2 : 0;
}

bool VaneCon::BeginThread(bool sender)
{
    try {
        if (sender)
            m_senderThread = std::thread(SenderThreadFunc, this);
        else
            m_receiverThread = std::thread(ReceiverThreadFunc, this);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

int32_t VaneCon::Accept(int socket, const char* peer, int32_t port)
{
    if (m_pManager) {
        m_pManager->AddConnection(this);
        m_pServed = m_pManager->ServedBytes();
        m_pRoom = m_pManager->ServedRoomEvent();
        Charge(kServedBase);
    }
    m_socket = socket;
    CopyPeer(m_szPeerName, peer);
    m_lPeerPort = port;
    if (VaneNotify* notify = m_pManager ? m_pManager->NewNotify() : nullptr) {
        notify->SetCon(this);
        notify->m_pContext = nullptr;
        CopyPeer(notify->m_szPeerName, peer);
        notify->m_lPeerPort = port;
        SetNotify(notify);
    }
    if (StartThreads() != 0) {
        AbandonStart();
        return -1;
    }
    m_bConnected = true;
    return 0;
}

int32_t VaneCon::Connect(const char* host, int32_t port, void* context, const char* socksHost, int32_t socksPort,
                         int32_t flags)
{
    if (m_pManager)
        m_pManager->AddConnection(this);
    m_pContext = context;
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return WinsockErrorFromErrno(errno);
    CopyPeer(m_szPeerName, host);
    m_lPeerPort = port;
    const bool viaSocks = flags & 1;
    // A port beyond 16 bits would be cut to another one: none is tried.
    const auto tcpPort = [](int32_t p) { return p >= 0 && p <= 65535; };
    if (!tcpPort(port) || (viaSocks && !tcpPort(socksPort))) {
        Disconnect();
        return WSAEINVAL;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(viaSocks ? socksPort : port));
    if (!ResolveIPv4(viaSocks ? socksHost : host, &address.sin_addr)) {
        Disconnect();
        return WSAHOST_NOT_FOUND;
    }
    if (const int32_t error = ConnectSocket(address)) {
        Disconnect();
        return error;
    }
    if (!viaSocks) {
        CreateNotify();
        if (StartThreads() != 0) {
            AbandonStart();
            return -1;
        }
        return 0;
    }
    return ConnectThroughSocks(host, port);
}

// A peer that never answers (or a listener whose accept queue is full) would
// keep a blocking connect for the system's own limit, about two minutes.
int32_t VaneCon::ConnectSocket(const sockaddr_in& address)
{
    const int flags = fcntl(m_socket, F_GETFL);
    if (flags < 0 || fcntl(m_socket, F_SETFL, flags | O_NONBLOCK) < 0)
        return WinsockErrorFromErrno(errno);
    int32_t result = 0;
    if (connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const uint32_t waitMs = std::min(ConnectWaitMs(), m_connectWaitLimit);
        result = errno == EINPROGRESS ? WaitForConnect(m_socket, waitMs) : WinsockErrorFromErrno(errno);
    }
    if (result == 0 && fcntl(m_socket, F_SETFL, flags) < 0)
        result = WinsockErrorFromErrno(errno);
    return result;
}

int32_t VaneCon::ConnectThroughSocks(const char* host, int32_t port)
{
    auto* socks = new (std::nothrow) VaneSocks(host, port);
    if (!socks) {
        Disconnect();
        return -1;
    }
    socks->SetCon(this);
    socks->m_pContext = m_pContext;
    AddRef(socks); // ours until the handshake has ended; the other is the notify pointer's
    SetNotify(socks);
    if (StartThreads() != 0) {
        AbandonStart();
        Release(socks);
        return -1;
    }
    int32_t result;
    if (socks->m_evDone.Wait(SocksWaitMs())) {
        result = socks->Result();
    } else {
        Disconnect();
        result = WSAETIMEDOUT;
    }
    Release(socks);
    if (result != 0) {
        Disconnect();
        // The manager drops the creation reference of a connection that failed
        // to connect, but here the sender thread already owns it: give the
        // manager one of its own to drop.
        AddRef(this);
    }
    return result;
}

void VaneCon::AbandonStart()
{
    Disconnect();
    // The notify object holds a reference to us that only its
    // OnDisconnected would drop; no thread will call it now.
    if (VaneNotify* notify = GetNotify()) {
        notify->SetCon(nullptr);
        Release(notify);
    }
    SetNotify(nullptr);
}

int32_t VaneCon::Disconnect()
{
    if (m_socket >= 0 && !m_bShutDown.exchange(true)) {
        linger off{0, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &off, sizeof off);
        m_hEventThreadShutdown.Set();
        shutdown(m_socket, SHUT_RDWR);
    }
    m_bConnected = false;
    return 0;
}

int32_t VaneCon::SendMsg(VaneMessageOut* message)
{
    bool accepted, full = false;
    const uint64_t bytes = message->m_dwRemaining;
    {
        std::lock_guard lock(m_sendLock);
        accepted = m_bConnected.load();
        if (accepted && m_pServed) {
            const uint64_t queued = m_sendQueued.load();
            full = queued > 0 && queued + bytes > kSendQueueLimit;
            accepted = !full;
        }
        if (accepted) {
            m_sendQueue.push_back(message);
            if (m_pServed) {
                const int64_t now = VaneSteadyMs();
                message->m_queuedMs = now;
                if (m_sendQueued.fetch_add(bytes) == 0) {
                    m_lastSendMs = now; // the write wait starts with the first byte waiting
                    m_oldestUnsentMs = now;
                }
                Charge(int64_t(message->Length()) + kMessageOverhead);
            }
        }
    }
    if (!accepted) {
        message->m_lResult = -1;
        Complete(message);
        Release(message);
        if (full)
            ResetForRoom(); // a client this far behind would miss this message
        return -1;
    }
    m_evSendQueued.Set(); // the sender makes room when needed: callers may hold the manager's locks
    return 0;
}

void VaneCon::MakeRoomWhenOver()
{
    if (m_pServed && m_pServed->Over() && m_pManager)
        m_pManager->KeepServedBytesBounded();
}

void VaneCon::Finish(VaneMessageOut* message, bool sent)
{
    if (!sent)
        message->m_lResult = -1;
    if (m_pServed) {
        m_sendQueued -= message->m_dwRemaining;
        Discharge(int64_t(message->Length()) + kMessageOverhead);
    }
    Complete(message);
    Release(message);
}

// The client sees a reset, not an orderly end, and the system drops what the
// socket buffers hold as soon as the sender has woken (the one thread that
// reads and writes the socket aborts it); the queues' bytes go now, so that
// the room is there at once and not only once the threads have ended. Also
// after an orderly Disconnect: its end may still wait behind unsent bytes.
void VaneCon::ResetForRoom()
{
    if (m_socket >= 0) {
        // A sender that has already passed its last look leaves the reset
        // to the close in the destructor.
        linger reset{1, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        m_bResetWanted = true;
        m_bShutDown = true;
        m_hEventThreadShutdown.Set();
    }
    m_bConnected = false;
    ClearQueues();
}

// Connecting to AF_UNSPEC aborts a TCP connection: a reset goes out and both
// buffers are dropped, while the descriptor stays open until the destructor.
// Should it fail, the close sends the reset instead (the linger is set).
void VaneCon::AbortSocket()
{
    sockaddr none{};
    none.sa_family = AF_UNSPEC;
    connect(m_socket, &none, sizeof none);
}

void VaneCon::LetGoOfUnfinished()
{
    if (VaneNotify* notify = GetNotify()) {
        notify->OnResetForRoom();
        Release(notify);
    }
    RechargeNotify();
}

void VaneCon::Charge(int64_t bytes)
{
    if (!m_pServed)
        return;
    m_held += bytes;
    m_pServed->Charge(bytes);
}

void VaneCon::Discharge(int64_t bytes)
{
    if (!m_pServed || bytes == 0)
        return;
    m_held -= bytes;
    m_pServed->Discharge(bytes);
}

int64_t VaneCon::CarriedByNotify()
{
    VaneNotify* notify = GetNotify();
    if (!notify)
        return 0;
    const int64_t carried = int64_t(notify->CarriedBytes());
    Release(notify);
    return carried;
}

void VaneCon::RechargeNotify()
{
    if (!m_pServed)
        return;
    int64_t now = 0;
    if (VaneNotify* notify = GetNotify()) {
        const uint64_t backlog = notify->ReceiveBacklog(), carried = notify->CarriedBytes();
        now = int64_t(backlog - std::min(backlog, carried) + notify->UnfinishedBytes());
        Release(notify);
    }
    const int64_t before = m_notifyHeld.exchange(now);
    if (now > before)
        Charge(now - before);
    else
        Discharge(before - now);
}

VaneMessageOut* VaneCon::GetNextMsg()
{
    std::lock_guard lock(m_sendLock);
    if (m_sendQueue.empty())
        return nullptr;
    VaneMessageOut* message = m_sendQueue.front();
    m_sendQueue.pop_front();
    return message;
}

void VaneCon::DispatchReceived()
{
    for (;;) {
        VaneMessage* message = nullptr;
        {
            std::lock_guard lock(m_receivedLock);
            if (!m_receivedQueue.empty()) {
                message = m_receivedQueue.front();
                m_receivedQueue.pop_front();
            }
        }
        if (!message) {
            // All that was read is handled: a sender stopped at the hard
            // bound now knows whether the reply was in it.
            if (m_bAtHoldLimit.exchange(false))
                ResumeReading();
            return;
        }
        if (VaneNotify* notify = GetNotify()) {
            notify->OnReceive(message->Data(), message->Length());
            Release(notify);
        }
        RechargeNotify();
        Discharge(int64_t(message->Length()) + kMessageOverhead);
        const uint64_t before = m_receivedBytes.fetch_sub(message->Length());
        if (before >= kReceivedQueueBound / 2 && before - message->Length() < kReceivedQueueBound / 2)
            ResumeReading();
        Release(message);
    }
}

void VaneCon::QueueReceived(VaneMessage* message)
{
    if (m_bShutDown) {
        Release(message); // ended by this side: what is read now is for nobody
        return;
    }
    // Once queued the message is the receiver's, which may release it at
    // once: its length is read before, and charged before it is discharged.
    const uint32_t length = message->Length();
    Charge(int64_t(length) + kMessageOverhead);
    {
        std::lock_guard lock(m_receivedLock);
        m_receivedQueue.push_back(message);
        m_receivedBytes += length;
    }
    m_evDataReceived.Set();
    MakeRoomWhenOver();
}

bool VaneCon::IsMessageBased()
{
    return false;
}

void VaneCon::SetNotify(VaneNotify* notify)
{
    VaneNotify* old;
    {
        std::lock_guard lock(m_notifyLock);
        old = m_pNotify;
        m_pNotify = notify;
    }
    if (old)
        Release(old);
}

int32_t VaneCon::CreateNotify()
{
    SetNotify(nullptr);
    VaneNotify* notify = m_pManager ? m_pManager->NewNotify() : nullptr;
    if (notify) {
        notify->SetCon(this);
        notify->m_pContext = m_pContext;
        SetNotify(notify);
    }
    return 1;
}

VaneNotify* VaneCon::GetNotify()
{
    std::lock_guard lock(m_notifyLock);
    if (m_pNotify)
        AddRef(m_pNotify);
    return m_pNotify;
}

int32_t VaneCon::WaitForRelease()
{
    if (!m_bSenderStarted || !m_bReceiverStarted)
        return 1;
    const auto start = std::chrono::steady_clock::now();
    if (m_receiverEnded.Wait(kReleaseWaitMs)) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start).count();
        if (m_senderEnded.Wait(static_cast<uint32_t>(std::max<int64_t>(0, kReleaseWaitMs - spent))))
            return 1;
    }
    // Threads cannot be killed safely here: each keeps its reference and
    // ends when its wait returns.
    m_receiverEnded.Wait(100);
    m_senderEnded.Wait(100);
    return 0;
}

void VaneCon::OnThreadStart()
{
    m_bConnected = true;
    if (m_pManager)
        m_pManager->AddRunning(this);
    if (VaneNotify* notify = GetNotify()) {
        notify->OnConnected();
        Release(notify);
    }
}

void VaneCon::OnThreadStop()
{
    {
        std::lock_guard lock(m_sendLock);
        m_bConnected = false;
    }
    // Outgoing messages complete unsent first: the receiver may be waiting
    // for one (a binary reply) and would never end otherwise.
    ClearSendQueue();
    if (!m_bDrainOnStop)
        ClearQueues();
    m_hEventThreadShutdown.Set();
    m_receiverEnded.Wait();
    ClearQueues();
    if (VaneNotify* notify = GetNotify()) {
        notify->OnDisconnectedFrom(this);
        Release(notify);
    }
    SetNotify(nullptr);
    Discharge(m_notifyHeld.exchange(0)); // the notify object let go of this connection's bytes
    if (m_pManager)
        m_pManager->RemoveRunning(this);
}

void VaneCon::ClearSendQueue()
{
    std::deque<VaneMessageOut*> queued;
    {
        std::lock_guard lock(m_sendLock);
        queued.swap(m_sendQueue);
    }
    for (VaneMessageOut* m : queued)
        Finish(m, false);
}

void VaneCon::Complete(VaneMessageOut* message)
{
    message->m_evCompleted.Set();
}
