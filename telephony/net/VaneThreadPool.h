// VaneThreadPool: the worker pool of the socket server; queues connection events and messages.
#pragma once

#include <cstdint>

#include "telephony/net/serverkit/CSocketServer.h"
#include "telephony/net/serverkit/CThreadPool.h"

class Vane;

class VaneThreadPool : public CThreadPool {
public:
    enum EventType : uint32_t {
        kConnectionEstablished = 0,
        kConnectionClosing = 1,
        kConnectionClosed = 2,
        kReadCompleted = 3,
        kWriteCompleted = 4,
    };

    explicit VaneThreadPool(Vane* owner) : CThreadPool(1, 1, 200, 200, 2000, 500, 10), m_pOwner(owner) {}
    ~VaneThreadPool() override;

    void DispatchConnectionEstablished(CSocketServer::Socket* socket, CIOBuffer* address);
    void DispatchConnectionClosing(CSocketServer::Socket* socket);
    void DispatchConnectionClosed(CSocketServer::Socket* socket);
    void DispatchReadCompleted(CSocketServer::Socket* socket, CIOBuffer* message);
    void DispatchWriteCompleted(CSocketServer::Socket* socket, CIOBuffer* buffer);
    // Lets go of the socket's messages that wait for a worker (a reset
    // connection's): what they cost, as VaneSocketServerCon::Cost counts it.
    uint64_t DropMessages(CSocketServer::Socket* socket);
    // The worker releases the references taken here.
    void DoDispatch(CSocketServer::Socket* socket, CIOBuffer* buffer, uint32_t type);
    Vane* GetOwner() const { return m_pOwner; }

protected:
    WorkerThread* CreateWorkerThread() override;

private:
    Vane* m_pOwner;
};
