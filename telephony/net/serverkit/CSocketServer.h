// CSocketServer: our small stand-in for the completion-port socket server kit, on epoll.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "telephony/net/serverkit/CIOBuffer.h"
#include "telephony/net/ESocketEvent.h"
#include "telephony/net/EUnknown.h"

// I/O threads wait on one epoll set. A socket is armed for one read at a
// time (EPOLLONESHOT), so the reads of one connection complete in order and
// never on two threads at once; the next read is armed by Read, which the
// read-completed notification calls. Writes are made at once by the caller.
class CSocketServer {
public:
    class Socket : public EUnknown {
    public:
        explicit Socket(CSocketServer& server, int fd) : m_server(server), m_fd(fd) {}
        ~Socket() override;
        // Arms the next read into the buffer (a reference passes), or into a new one.
        void Read(CIOBuffer* buffer = nullptr);
        // Writes every byte before it answers; false when the socket cannot take
        // them. A peer that takes nothing more for the server's write wait has
        // its connection closed (with a reset): it would stall every sender.
        bool Write(const char* bytes, size_t length);
        void Shutdown(int how);
        // The ordinary close: the closing and closed notifications follow.
        void Close();
        // Close with a reset instead of an orderly end.
        void AbortiveClose();
        // The user slot holds one reference; reading it adds one for the caller.
        void SetUserPtr(EUnknown* object);
        EUnknown* GetUserPtr();

    private:
        friend class CSocketServer;
        CSocketServer& m_server;
        std::mutex m_lock;
        int m_fd;
        bool m_bClosed = false;
        bool m_bArmed = false;
        CIOBuffer* m_pReadBuffer = nullptr;
        EUnknown* m_pUser = nullptr;
    };

    static constexpr uint32_t kWriteWaitMs = 30000;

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
    CIOBuffer* Allocate(size_t size = 0) { return new CIOBuffer(size ? size : m_bufferSize); }
    size_t BufferSize() const { return m_bufferSize; }
    // How long a write waits for a peer that takes nothing; tests shorten it.
    void SetWriteWaitMs(uint32_t ms) { m_writeWaitMs = ms; }
    uint32_t WriteWaitMs() const { return m_writeWaitMs; }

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
    void ReadReady(Socket* socket);
    void CloseSocket(Socket* socket, bool abortive);
    void Arm(Socket* socket, bool add);

    std::string m_strAddress;
    uint16_t m_wPort;
    uint16_t m_wBoundPort = 0;
    size_t m_bufferSize;
    std::atomic<uint32_t> m_writeWaitMs{kWriteWaitMs};
    size_t m_ioThreads;
    int m_listen = -1;
    int m_epoll = -1;
    ESocketEvent m_evStop;
    std::atomic<bool> m_bAccepting{false};
    std::atomic<bool> m_bReject{false};
    std::atomic<bool> m_bShutdown{false};
    std::vector<std::thread> m_threads;
    std::mutex m_socketsLock;
    std::list<Socket*> m_sockets; // one reference each
    std::list<Socket*> m_closed;  // closed, still referenced until ReleaseSockets
};
