// CSocketServer: accepting, one-shot reads, writes and closing on an epoll set.
#include "telephony/net/serverkit/CSocketServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "telephony/net/ELockPool.h"
#include "telephony/net/WinsockError.h"

namespace {
// The epoll tags of the listening socket and the stop event.
char g_listenTag, g_stopTag;
} // namespace

CSocketServer::Socket::~Socket()
{
    if (m_pReadBuffer)
        Release(m_pReadBuffer);
    if (m_pUser)
        Release(m_pUser);
    if (m_fd >= 0)
        close(m_fd);
}

void CSocketServer::Socket::Read(CIOBuffer* buffer)
{
    if (!buffer)
        buffer = m_server.Allocate();
    std::lock_guard lock(m_lock);
    if (m_bClosed) {
        Release(buffer);
        return;
    }
    if (m_pReadBuffer)
        Release(m_pReadBuffer);
    m_pReadBuffer = buffer;
    m_server.Arm(this, !m_bArmed);
    m_bArmed = true;
}

bool CSocketServer::Socket::Write(const char* bytes, size_t length)
{
    {
        std::lock_guard lock(m_lock);
        if (m_bClosed)
            return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_server.WriteWaitMs());
        size_t done = 0;
        while (done < length) {
            const ssize_t n = send(m_fd, bytes + done, length - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    break;
                pollfd p{m_fd, POLLOUT, 0};
                poll(&p, 1, static_cast<int>(left.count()));
                continue;
            }
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        if (done == length)
            return true;
    }
    AbortiveClose(); // outside the lock: closing takes it
    return false;
}

void CSocketServer::Socket::Shutdown(int how)
{
    std::lock_guard lock(m_lock);
    if (!m_bClosed)
        shutdown(m_fd, how);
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
    if (!m_strAddress.empty() && inet_pton(AF_INET, m_strAddress.c_str(), &a.sin_addr) != 1)
        throw CKitException("CSocketServer::Start()", "invalid address " + m_strAddress);
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int reuse = 1;
    if (m_listen >= 0)
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || listen(m_listen, SOMAXCONN) != 0)
        throw CKitException("CSocketServer::Start()", "error " + std::to_string(WinsockErrorFromErrno(errno)));
    socklen_t length = sizeof a;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
    m_wBoundPort = ntohs(a.sin_port);
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event stop{EPOLLIN, {.ptr = &g_stopTag}};
    epoll_event listenEvent{EPOLLIN, {.ptr = &g_listenTag}};
    if (m_epoll < 0 || epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_evStop.Fd(), &stop) != 0
        || epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listen, &listenEvent) != 0)
        throw CKitException("CSocketServer::Start()", "cannot create the I/O set");
    for (size_t i = 0; i < m_ioThreads; ++i)
        m_threads.emplace_back([this] { IoThread(); });
}

void CSocketServer::StartAcceptingConnections()
{
    m_bAccepting = true;
}

void CSocketServer::StopAcceptingConnections()
{
    m_bAccepting = false;
}

void CSocketServer::Arm(Socket* socket, bool add)
{
    epoll_event event{EPOLLIN | EPOLLRDHUP | EPOLLONESHOT, {.ptr = socket}};
    epoll_ctl(m_epoll, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, socket->m_fd, &event);
}

void CSocketServer::IoThread()
{
    for (;;) {
        epoll_event event{};
        const int n = epoll_wait(m_epoll, &event, 1, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || event.data.ptr == &g_stopTag)
            return; // the stop event stays set: every thread sees it
        if (event.data.ptr == &g_listenTag)
            AcceptAll();
        else
            ReadReady(static_cast<Socket*>(event.data.ptr));
    }
}

void CSocketServer::AcceptAll()
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (!m_bAccepting || m_bReject || m_bShutdown) {
            linger reset{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            close(fd);
            continue;
        }
        auto* socket = new Socket(*this, fd);
        {
            std::lock_guard lock(m_socketsLock);
            m_sockets.push_back(socket); // the server's reference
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

void CSocketServer::ReadReady(Socket* socket)
{
    CIOBuffer* buffer;
    ssize_t n;
    {
        std::lock_guard lock(socket->m_lock);
        buffer = socket->m_pReadBuffer;
        socket->m_pReadBuffer = nullptr;
        if (socket->m_bClosed || !buffer) {
            if (buffer)
                Release(buffer);
            return;
        }
        AddRef(socket); // for this completion
        do {
            n = buffer->GetSpace() ? recv(socket->m_fd, buffer->GetBuffer() + buffer->GetUsed(), buffer->GetSpace(), 0)
                                   : -1;
        } while (n < 0 && errno == EINTR);
    }
    if (n > 0) {
        buffer->Use(size_t(n));
        ReadCompleted(socket, buffer);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        socket->Read(buffer);
        buffer = nullptr;
    } else {
        if (n == 0)
            OnConnectionClientClose(socket);
        else
            OnConnectionReset(socket);
        CloseSocket(socket, false);
    }
    if (buffer)
        Release(buffer);
    Release(socket);
}

void CSocketServer::CloseSocket(Socket* socket, bool abortive)
{
    {
        std::lock_guard lock(socket->m_lock);
        if (socket->m_bClosed)
            return;
        socket->m_bClosed = true;
    }
    const bool orderly = OnConnectionClosing(socket);
    {
        std::lock_guard lock(socket->m_lock);
        if (abortive || !orderly) {
            linger reset{1, 0};
            setsockopt(socket->m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        } else {
            shutdown(socket->m_fd, SHUT_RDWR);
        }
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket->m_fd, nullptr);
        close(socket->m_fd);
        socket->m_fd = -1;
    }
    OnConnectionClosed(socket);
    // An I/O thread may still hold the pointer from an event of the closed
    // socket: closed sockets stay until ReleaseSockets, after those threads.
    std::lock_guard lock(m_socketsLock);
    for (auto it = m_sockets.begin(); it != m_sockets.end(); ++it) {
        if (*it == socket) {
            m_closed.splice(m_closed.end(), m_sockets, it);
            break;
        }
    }
}

void CSocketServer::InitiateShutdown()
{
    if (m_bShutdown.exchange(true))
        return;
    m_bAccepting = false;
    OnShutdownInitiated();
    std::vector<Socket*> open;
    {
        std::lock_guard lock(m_socketsLock);
        for (Socket* s : m_sockets) {
            AddRef(s);
            open.push_back(s);
        }
    }
    for (Socket* s : open) {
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
    std::list<Socket*> left;
    {
        std::lock_guard lock(m_socketsLock);
        left.swap(m_sockets);
        left.splice(left.end(), m_closed);
    }
    for (Socket* s : left)
        Release(s);
}
