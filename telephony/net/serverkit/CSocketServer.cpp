// CSocketServer: accepting, one-shot reads, writes and closing on an epoll set.
#include "telephony/net/serverkit/CSocketServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "telephony/net/ELockPool.h"
#include "telephony/net/VaneSteadyMs.h"
#include "telephony/net/WinsockError.h"

namespace {
// The epoll tags of the stop event and the listening socket; sockets count from 2.
constexpr uint64_t kStopTag = 0, kListenTag = 1;

int64_t NowMs()
{
    return VaneSteadyMs();
}
} // namespace

// The gone total, raised by CloseSocket at closing, falls back only here, so it counts sockets
// closed but not yet destroyed.
CSocketServer::Socket::~Socket()
{
    if (m_pReadBuffer)
        Release(m_pReadBuffer);
    for (const Queued& q : m_writeQueue)
        Release(q.buffer);
    if (m_pUser)
        Release(m_pUser);
    if (m_fd >= 0)
        close(m_fd);
    if (m_meter)
        m_meter->Discharge(kSocketCost);
    if (m_gone && m_bClosed)
        *m_gone -= kSocketCost;
}

// Without a buffer the new one is made when bytes come: a connection that
// waits holds none.
void CSocketServer::Socket::Read(CIOBuffer* buffer)
{
    std::lock_guard lock(m_lock);
    // The caller's reference to buffer passes to the socket: a closed socket releases it at once,
    // an open one releases the buffer it had and keeps this one.
    if (m_bClosed) {
        if (buffer)
            Release(buffer);
        return;
    }
    if (m_pReadBuffer)
        Release(m_pReadBuffer);
    m_pReadBuffer = buffer;
    m_readBufferSize = buffer ? buffer->GetSize() : 0;
    // Each read is armed once: ReadOnce clears this flag, so a handler calls Read again for the
    // next bytes.
    m_bReading = true;
    UpdateInterest();
}

void CSocketServer::Socket::UpdateInterest()
{
    // While an event is handled (m_nInEvent) nothing is armed; SocketReady rearms once at its end.
    // Held reads leave out EPOLLIN, a blocked writer adds EPOLLOUT, and with nothing wanted the
    // one-shot registration stays disarmed.
    if (m_bClosed || m_nInEvent > 0 || m_fd < 0 || m_server.m_epoll < 0)
        return;
    const bool reading = m_bReading && !m_bReadsHeld;
    const uint32_t wanted = (reading ? uint32_t(EPOLLIN | EPOLLRDHUP) : 0u) | (m_bWriteBlocked ? uint32_t(EPOLLOUT) : 0u);
    if (!wanted)
        return;
    epoll_event event{wanted | EPOLLONESHOT, {.u64 = m_id}};
    // Added on the first arming and modified after; EPOLLONESHOT disarms it again after each event
    // it reports.
    epoll_ctl(m_server.m_epoll, m_bRegistered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, m_fd, &event);
    m_bRegistered = true;
}

void CSocketServer::Socket::SetWriteBlocked(bool blocked)
{
    // Keeps the server's count of blocked writers in step, which lets IoThread skip the stall
    // check while it is zero.
    if (blocked != m_bWriteBlocked)
        m_server.m_nBlockedWriters += blocked ? 1 : -1;
    m_bWriteBlocked = blocked;
}

bool CSocketServer::Socket::Flush(std::vector<CIOBuffer*>& written)
{
    // Runs under the socket's lock. A partial send loops for the rest; true when the queue empties
    // or the socket would block, false on a send error or a send of zero bytes.
    while (!m_writeQueue.empty()) {
        CIOBuffer* buffer = m_writeQueue.front().buffer;
        const size_t left = buffer->GetUsed() - m_writeOffset;
        if (left > 0) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE
            // signal.
            const ssize_t n = send(m_fd, buffer->GetBuffer() + m_writeOffset, left, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                SetWriteBlocked(true); // the write event resumes it
                return true;
            }
            if (n <= 0)
                return false;
            m_writeOffset += size_t(n);
            m_queuedBytes -= size_t(n);
            m_lastWrite = std::chrono::steady_clock::now();
            if (size_t(n) < left)
                continue;
        }
        m_writeQueue.pop_front();
        m_writeOffset = 0;
        m_queuedCharge -= buffer->Charged();
        // The oldest wait now belongs to the next queued buffer, or is 0 when none is left.
        m_oldestQueued = m_writeQueue.empty() ? 0 : VaneSteadyMs(m_writeQueue.front().since);
        // Sent buffers go out for WriteCompleted, which the callers run outside the lock.
        written.push_back(buffer);
    }
    SetWriteBlocked(false);
    return true;
}

bool CSocketServer::Socket::Write(CIOBuffer* buffer)
{
    // The caller's reference to buffer passes to the socket, whether it is queued, written or
    // refused.
    std::vector<CIOBuffer*> written;
    bool failed = false;
    {
        std::lock_guard lock(m_lock);
        if (m_bClosed) {
            Release(buffer);
            return false;
        }
        // The limit applies only behind queued bytes, so one message larger than it still goes out
        // on an empty queue. With a limit of 65536, 60000 queued and 8000 more, 68000 exceeds it:
        // the message is refused and the connection closed abortively.
        if (m_writeQueue.empty()) {
            m_lastWrite = std::chrono::steady_clock::now();
        } else if (m_queuedBytes + buffer->GetUsed() > m_server.m_writeQueueLimit) {
            failed = true; // a peer this far behind would miss this message
        }
        if (!failed) {
            const auto now = std::chrono::steady_clock::now();
            if (m_writeQueue.empty())
                m_oldestQueued = VaneSteadyMs(now);
            m_writeQueue.push_back({buffer, now});
            m_queuedBytes += buffer->GetUsed();
            m_queuedCharge += buffer->Charged();
            buffer = nullptr;
            // A blocked socket only queues; its write event flushes in order.
            if (!m_bWriteBlocked)
                failed = !Flush(written);
            if (!failed)
                UpdateInterest();
        }
    }
    if (buffer)
        Release(buffer); // refused: released unwritten
    m_server.ReportWritten(this, written);
    if (failed)
        AbortiveClose(); // outside the lock: closing takes it
    return !failed;
}

bool CSocketServer::Socket::Write(const char* bytes, size_t length)
{
    // Nothing is queued for zero bytes, and the call counts as success.
    if (length == 0)
        return true;
    auto* buffer = new CIOBuffer(length); // written, not held for reading
    buffer->AddData(bytes, length);
    return Write(buffer);
}

void CSocketServer::Socket::Shutdown(int how)
{
    std::lock_guard lock(m_lock);
    if (!m_bClosed)
        shutdown(m_fd, how);
}

void CSocketServer::Socket::HoldReads(bool hold)
{
    std::lock_guard lock(m_lock);
    m_bReadsHeld = hold;
    // Clearing the hold rearms reads; while held, ReadOnce reads nothing even if an event armed
    // earlier still comes.
    UpdateInterest();
}

void CSocketServer::Socket::Close()
{
    m_server.CloseSocket(this, false);
}

void CSocketServer::Socket::AbortiveClose()
{
    m_server.CloseSocket(this, true);
}

void CSocketServer::Socket::SetUserPtr(EUnknown* object)
{
    // The new object gets its reference before the swap and the old one is released after
    // unlocking, so no release runs under the slot's lock.
    EObjectLock slot(&m_pUser);
    slot.Lock();
    if (object)
        AddRef(object);
    EUnknown* old = m_pUser;
    m_pUser = object;
    slot.Unlock();
    if (old)
        Release(old);
}

EUnknown* CSocketServer::Socket::GetUserPtr()
{
    // Returns with a reference the caller releases, or nullptr when there is no user object.
    EObjectLock slot(&m_pUser);
    slot.Lock();
    if (m_pUser)
        AddRef(m_pUser);
    return m_pUser;
}

CSocketServer::CSocketServer(const std::string& address, uint16_t port, size_t, size_t, size_t bufferSize,
                             size_t ioThreads, bool, bool)
    : m_strAddress(address), m_wPort(port), m_bufferSize(bufferSize), m_ioThreads(ioThreads ? ioThreads : 1)
{
}

CSocketServer::~CSocketServer()
{
    // Sockets close and the stop event is set, the threads are joined, and only then are the
    // remaining sockets released and the descriptors closed, so no thread still waits on the set.
    InitiateShutdown();
    WaitForShutdownToComplete();
    ReleaseSockets();
    if (m_listen >= 0)
        close(m_listen);
    if (m_epoll >= 0)
        close(m_epoll);
}

void CSocketServer::Start()
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(m_wPort);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    // An empty address listens on every interface; a malformed one throws.
    if (!m_strAddress.empty() && inet_pton(AF_INET, m_strAddress.c_str(), &a.sin_addr) != 1)
        throw CKitException("CSocketServer::Start()", "invalid address " + m_strAddress);
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int reuse = 1;
    if (m_listen >= 0)
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || listen(m_listen, SOMAXCONN) != 0)
        throw CKitException("CSocketServer::Start()", "error " + std::to_string(WinsockErrorFromErrno(errno)));
    // With port 0 the system picks one; m_wBoundPort records the port actually bound.
    socklen_t length = sizeof a;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
    m_wBoundPort = ntohs(a.sin_port);
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    // The stop event and the listening socket are level-triggered, not one-shot: a set stop event
    // wakes every thread, and a pending connection keeps waking them until accepted.
    epoll_event stop{EPOLLIN, {.u64 = kStopTag}};
    epoll_event listenEvent{EPOLLIN, {.u64 = kListenTag}};
    if (m_epoll < 0 || epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_evStop.Fd(), &stop) != 0
        || epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listen, &listenEvent) != 0)
        throw CKitException("CSocketServer::Start()", "cannot create the I/O set");
    for (size_t i = 0; i < m_ioThreads; ++i)
        m_threads.emplace_back([this] { IoThread(); });
}

void CSocketServer::StartAcceptingConnections()
{
    // Only a flag: connections that arrive while it is off are still accepted and then reset in
    // AcceptAll.
    m_bAccepting = true;
}

void CSocketServer::StopAcceptingConnections()
{
    m_bAccepting = false;
}

size_t CSocketServer::SocketCount()
{
    std::lock_guard lock(m_socketsLock);
    return m_sockets.size();
}

std::vector<CSocketServer::Socket*> CSocketServer::OpenSockets()
{
    // Each socket is returned with a reference, which the caller releases.
    std::vector<Socket*> open;
    std::lock_guard lock(m_socketsLock);
    open.reserve(m_sockets.size());
    for (const auto& [id, socket] : m_sockets) {
        AddRef(socket);
        open.push_back(socket);
    }
    return open;
}

void CSocketServer::IoThread()
{
    for (;;) {
        // Wakes often enough to close a stalled writer near its time.
        epoll_event event{};
        // One event per wait, so each wake handles a single socket.
        const int n = epoll_wait(m_epoll, &event, 1, WaitMs());
        if (n < 0 && errno == EINTR)
            continue;
        // Any failure of the wait other than EINTR ends the thread.
        if (n < 0 || (n == 1 && event.data.u64 == kStopTag))
            return; // the stop event stays set: every thread sees it
        if (n == 1 && event.data.u64 == kListenTag) {
            AcceptAll();
        } else if (n == 1) {
            if (Socket* socket = Find(event.data.u64)) {
                SocketReady(socket, event.events);
                Release(socket);
            }
        }
        // After each event or timeout any thread may run the shared upkeep; the due times checked
        // inside keep most rounds short.
        if (m_nBlockedWriters > 0)
            CloseStalledWriters();
        m_held->GiveBackIfDue();
        // A round that found too little to free is not repeated at every
        // read; with no read to come it is repeated here, now and then.
        if (m_held->Over())
            KeepHeldBytesBounded();
        if (m_acceptPausedUntil)
            ResumeAcceptingAfterPause();
    }
}

void CSocketServer::PauseAccepting(int ms)
{
    int64_t running = 0;
    // Only the first pause takes effect; one already running is not extended.
    if (!m_acceptPausedUntil.compare_exchange_strong(running, NowMs() + ms))
        return;
    // Events 0 disarms the listening socket, leaving new connections in the backlog.
    epoll_event none{0, {.u64 = kListenTag}};
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listen, &none);
}

void CSocketServer::ResumeAcceptingAfterPause()
{
    int64_t until = m_acceptPausedUntil;
    // Once the deadline has passed, the exchange lets one thread clear it and rearm the listening
    // socket.
    if (!until || NowMs() < until || !m_acceptPausedUntil.compare_exchange_strong(until, 0))
        return;
    epoll_event listenEvent{EPOLLIN, {.u64 = kListenTag}};
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, m_listen, &listenEvent);
}

CSocketServer::Socket* CSocketServer::Find(uint64_t id)
{
    std::lock_guard lock(m_socketsLock);
    const auto it = m_sockets.find(id);
    if (it == m_sockets.end())
        return nullptr;
    AddRef(it->second);
    return it->second;
}

void CSocketServer::AcceptAll()
{
    for (;;) {
        // Room is made before each accept; without it accepting pauses and connections wait in the
        // backlog.
        if (!MakeRoomFor(kSocketCost)) {
            PauseAccepting(kRoomPauseMs);
            return;
        }
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // Out of descriptors or memory, the connection stays pending and the level-triggered
            // listening socket would wake threads again at once; the pause avoids that loop.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                PauseAccepting(kAcceptPauseMs);
            return;
        }
        if (!m_bAccepting || m_bReject || m_bShutdown) {
            // A zero linger makes close reset the connection instead of ending it gracefully.
            linger reset{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            close(fd);
            continue;
        }
        auto* socket = new Socket(*this, fd);
        socket->m_meter = m_held;
        socket->m_gone = m_gone;
        m_held->Charge(kSocketCost);
        {
            std::lock_guard lock(m_socketsLock);
            socket->m_id = m_nextId++;
            m_sockets.emplace(socket->m_id, socket); // the server's reference
        }
        char text[32];
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        const std::string address = std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
        CIOBuffer* buffer = Allocate(address.size());
        buffer->AddData(address.data(), address.size());
        OnConnectionEstablished(socket, buffer);
        Release(buffer);
    }
}

// Once the peer has gone (its close or reset came with the event) what it
// sent is read to its end within this event: the connection lets go of its
// buffers when the end is seen, instead of each of thousands of gone peers
// holding one while the others get their turn.
void CSocketServer::SocketReady(Socket* socket, uint32_t events)
{
    // Hang-up and error flags mean the peer is gone, which keeps the read loop below going until
    // ReadOnce stops delivering bytes.
    const bool peerGone = events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR);
    std::vector<CIOBuffer*> written;
    bool failed = false;
    {
        std::lock_guard lock(socket->m_lock);
        if (socket->m_bClosed)
            return;
        // Keeps UpdateInterest from rearming until this event is done; the count falls and
        // rearming happens once at the end.
        ++socket->m_nInEvent;
        // Error and hang-up flush too, so a failing send closes the connection abortively.
        if (!socket->m_writeQueue.empty() && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)))
            failed = !socket->Flush(written);
    }
    ReportWritten(socket, written);
    if (failed)
        CloseSocket(socket, true);
    else if (events & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP))
        while (ReadOnce(socket) && peerGone) {
        }
    std::lock_guard lock(socket->m_lock);
    --socket->m_nInEvent;
    socket->UpdateInterest();
}

bool CSocketServer::ReadOnce(Socket* socket)
{
    // Reads into the socket's buffer or a new one and hands what came to ReadCompleted; true only
    // when bytes were delivered.
    CIOBuffer* buffer = nullptr;
    ssize_t n = 0;
    int error = 0;
    {
        std::lock_guard lock(socket->m_lock);
        if (socket->m_bClosed || !socket->m_bReading || socket->m_bReadsHeld)
            return false;
        buffer = socket->m_pReadBuffer ? socket->m_pReadBuffer : Allocate();
        socket->m_pReadBuffer = nullptr;
        // The buffer leaves the socket and reading is switched off, which keeps reads one at a
        // time until the next Read.
        socket->m_bReading = false;
        // A grown buffer holds a long message, not a longer read: what
        // one read hands on stays as small as with a buffer of usual size.
        const size_t want = std::min(buffer->GetSpace(), m_bufferSize);
        do {
            // A full buffer gives want 0, taken as a failed read with error 0, which ends the
            // connection as a reset. With capacity 65536, 40000 used and m_bufferSize 8192, at
            // most 8192 are read.
            n = want ? recv(socket->m_fd, buffer->GetBuffer() + buffer->GetUsed(), want, 0) : -1;
        } while (n < 0 && errno == EINTR);
        // errno is kept here, before later calls can change it.
        error = n < 0 && buffer->GetSpace() ? errno : 0;
    }
    bool more = false;
    if (n > 0) {
        buffer->Use(size_t(n));
        // The buffer is released after ReadCompleted returns: a handler passing it to Read, which
        // takes a reference over, adds one first.
        ReadCompleted(socket, buffer);
        more = true;
    } else if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
        std::lock_guard lock(socket->m_lock);
        if (!socket->m_bClosed && !socket->m_bReading) {
            // Reading is restored only when no Read came meanwhile; a buffer with nothing in it
            // and no protocol is released, so an idle connection holds none.
            socket->m_bReading = true;
            // Kept while it holds bytes or the protocol found in them.
            if (buffer->GetUsed() > 0 || buffer->GetUserData() != -1)
                std::swap(socket->m_pReadBuffer, buffer);
        }
    } else {
        // End of stream reports a client close, any other failure a reset; both close in the
        // orderly way unless OnConnectionClosing answers false.
        if (n == 0)
            OnConnectionClientClose(socket);
        else
            OnConnectionReset(socket);
        CloseSocket(socket, false);
    }
    if (buffer)
        Release(buffer);
    return more;
}

void CSocketServer::ReportWritten(Socket* socket, std::vector<CIOBuffer*>& written)
{
    for (CIOBuffer* buffer : written) {
        WriteCompleted(socket, buffer);
        Release(buffer);
    }
    written.clear();
}

void CSocketServer::CloseStalledWriters()
{
    const int64_t now = NowMs();
    int64_t due = m_nextStallCheck;
    const uint32_t wait = m_writeWaitMs;
    // The exchange lets one thread run the check per StallCheckMs; the others return.
    if (now < due || !m_nextStallCheck.compare_exchange_strong(due, now + StallCheckMs()))
        return;
    const std::vector<Socket*> open = OpenSockets();
    const auto limit = std::chrono::steady_clock::now() - std::chrono::milliseconds(wait);
    for (Socket* socket : open) {
        bool stalled;
        {
            std::lock_guard lock(socket->m_lock);
            // Stalled means still blocked with no byte sent for m_writeWaitMs: with 30000, a
            // writer whose last progress was 30 s ago is closed.
            stalled = !socket->m_bClosed && socket->m_bWriteBlocked && socket->m_lastWrite <= limit;
        }
        if (stalled)
            CloseSocket(socket, true); // it would stall every sender behind it
        Release(socket);
    }
}

void CSocketServer::CloseSocket(Socket* socket, bool abortive)
{
    {
        std::lock_guard lock(socket->m_lock);
        // Setting m_bClosed first makes later closes, reads and writes on this socket return
        // early, so the rest runs once.
        if (socket->m_bClosed)
            return;
        socket->m_bClosed = true;
        if (socket->m_gone)
            *socket->m_gone += kSocketCost;
    }
    // Asked outside the lock; a false answer makes the close abortive.
    const bool orderly = OnConnectionClosing(socket);
    std::deque<Socket::Queued> unwritten;
    CIOBuffer* readBuffer;
    {
        std::lock_guard lock(socket->m_lock);
        // Abortive: a zero linger so close sends a reset; orderly: both directions are shut down
        // first.
        if (abortive || !orderly) {
            linger reset{1, 0};
            setsockopt(socket->m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        } else {
            shutdown(socket->m_fd, SHUT_RDWR);
        }
        if (socket->m_bRegistered)
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket->m_fd, nullptr);
        close(socket->m_fd);
        socket->m_fd = -1;
        socket->SetWriteBlocked(false);
        unwritten.swap(socket->m_writeQueue);
        socket->m_queuedBytes = 0;
        socket->m_queuedCharge = 0;
        socket->m_oldestQueued = 0;
        readBuffer = socket->m_pReadBuffer;
        socket->m_pReadBuffer = nullptr;
        socket->m_readBufferSize = 0;
    }
    // Queued and read buffers are released outside the lock.
    for (const Socket::Queued& q : unwritten)
        Release(q.buffer); // dropped unwritten
    if (readBuffer)
        Release(readBuffer);
    OnConnectionClosed(socket);
    // Events still on their way name the socket by its number and find none.
    bool held;
    {
        std::lock_guard lock(m_socketsLock);
        // Only the call that erases the entry releases the server's reference, so it goes once,
        // and last, after OnConnectionClosed.
        held = m_sockets.erase(socket->m_id) > 0;
    }
    if (held)
        Release(socket);
}

void CSocketServer::InitiateShutdown()
{
    // The exchange makes only the first call act.
    if (m_bShutdown.exchange(true))
        return;
    m_bAccepting = false;
    OnShutdownInitiated();
    // Sockets close before the stop event is set; the event stays set, so each thread leaves at
    // its next wake.
    for (Socket* s : OpenSockets()) {
        CloseSocket(s, false);
        Release(s);
    }
    m_evStop.Set();
}

void CSocketServer::WaitForShutdownToComplete()
{
    for (std::thread& t : m_threads) {
        if (t.joinable())
            t.join();
    }
    m_threads.clear();
}

void CSocketServer::ReleaseSockets()
{
    // The map is taken whole under the lock and its references released outside it.
    std::unordered_map<uint64_t, Socket*> left;
    {
        std::lock_guard lock(m_socketsLock);
        left.swap(m_sockets);
    }
    for (const auto& [id, socket] : left)
        Release(socket);
}
