// VaneThreadPool: dispatching kit events with their references to the workers.
#include "telephony/net/VaneThreadPool.h"

#include "telephony/net/VaneSocketServerCon.h"
#include "telephony/net/VaneThreadPoolWorkerThread.h"

// Every Dispatch method funnels into DoDispatch, which checks the event, takes one reference on
// the socket and, when there is one, on the buffer, and queues the event for a worker of type
// VaneThreadPoolWorkerThread. The worker's Process releases both references after handling the
// event. DropMessages takes a socket's still-queued read events out of the queue, releases their
// references itself and returns their summed Cost, so the connection can count them off its
// backlog. The destructor waits for shutdown to complete before the pool goes.
VaneThreadPool::~VaneThreadPool()
{
    WaitForShutdownToComplete();
}

CThreadPool::WorkerThread* VaneThreadPool::CreateWorkerThread()
{
    return new VaneThreadPoolWorkerThread(*this);
}

void VaneThreadPool::DispatchConnectionEstablished(CSocketServer::Socket* socket, CIOBuffer* address)
{
    DoDispatch(socket, address, kConnectionEstablished);
}

void VaneThreadPool::DispatchConnectionClosing(CSocketServer::Socket* socket)
{
    DoDispatch(socket, nullptr, kConnectionClosing);
}

void VaneThreadPool::DispatchConnectionClosed(CSocketServer::Socket* socket)
{
    DoDispatch(socket, nullptr, kConnectionClosed);
}

void VaneThreadPool::DispatchReadCompleted(CSocketServer::Socket* socket, CIOBuffer* message)
{
    DoDispatch(socket, message, kReadCompleted);
}

void VaneThreadPool::DispatchWriteCompleted(CSocketServer::Socket* socket, CIOBuffer* buffer)
{
    DoDispatch(socket, buffer, kWriteCompleted);
}

// The buffer check comes before any reference is taken, so a refused event leaks nothing.
void VaneThreadPool::DoDispatch(CSocketServer::Socket* socket, CIOBuffer* buffer, uint32_t type)
{
    if (!buffer && type != kConnectionClosing && type != kConnectionClosed)
        throw CKitException("VaneThreadPool::DoDispatch()",
                            "Unexpected: Only the ConnectionClosed and ConnectionClosing events can have a null pBuffer");
    if (!socket)
        throw CKitException("CThreadPool::Dispatch()", "completion key must not be null");
    // These two references pair with the two releases at the end of the worker's Process.
    AddRef(socket);
    if (buffer)
        AddRef(buffer);
    Dispatch(socket, type, buffer);
}

uint64_t VaneThreadPool::DropMessages(CSocketServer::Socket* socket)
{
    uint64_t cost = 0;
    // Each message counts as its length plus the overhead: for example, queued messages of 72 and
    // 10 bytes give 200 + 138 = 338.
    for (const Event& e : TakeQueued(socket, kReadCompleted)) {
        cost += VaneSocketServerCon::Cost(e.buffer->GetUsed());
        // These events never reach a worker, so the references DoDispatch took are returned here.
        Release(e.buffer);
        Release(static_cast<CSocketServer::Socket*>(e.key));
    }
    return cost;
}
