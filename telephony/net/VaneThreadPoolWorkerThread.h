// VaneThreadPoolWorkerThread: handles one socket server event at a time for its connection.
#pragma once

#include <cstdint>

#include "telephony/net/serverkit/CSocketServer.h"
#include "telephony/net/serverkit/CThreadPool.h"

class Vane;
class VaneSocketServerCon;

class VaneThreadPoolWorkerThread : public CThreadPool::WorkerThread {
public:
    explicit VaneThreadPoolWorkerThread(CThreadPool& pool) : WorkerThread(pool) {}

    // False when the pool is not a VaneThreadPool.
    bool Initialise() override;
    void Process(void* key, uint32_t type, CIOBuffer* buffer) override;
    int Shutdown() override { return 1; }

private:
    void OnConnectionEstablished(CSocketServer::Socket* socket, CIOBuffer* address);
    void ProcessMessage(CSocketServer::Socket* socket, CIOBuffer* buffer);
    void OnConnectionClosing(CSocketServer::Socket* socket);
    void OnConnectionClosed(CSocketServer::Socket* socket);
    // The connection in the socket's user slot, with a reference, or none.
    static VaneSocketServerCon* ConnectionOf(CSocketServer::Socket* socket);
    void Trace(const char* category, const char* text);

    Vane* m_pOwner = nullptr;
};
