// VaneThreadPoolWorkerThread: connection set-up, message delivery and the end of a served connection.
#include "telephony/net/VaneThreadPoolWorkerThread.h"

#include "telephony/net/Vane.h"
#include "telephony/net/VaneMessage.h"
#include "telephony/net/VaneSocketServerCon.h"
#include "telephony/net/VaneThreadPool.h"

bool VaneThreadPoolWorkerThread::Initialise()
{
    auto* pool = dynamic_cast<VaneThreadPool*>(&GetThreadPool());
    if (!pool)
        return false;
    m_pOwner = pool->GetOwner();
    return true;
}

void VaneThreadPoolWorkerThread::Trace(const char* category, const char* text)
{
    if (m_pOwner)
        m_pOwner->LogTrace(category, "%s", text);
}

void VaneThreadPoolWorkerThread::Process(void* key, uint32_t type, CIOBuffer* buffer)
{
    auto* socket = static_cast<CSocketServer::Socket*>(key);
    switch (type) {
    case VaneThreadPool::kConnectionEstablished:
        try {
            OnConnectionEstablished(socket, buffer);
        } catch (...) {
            Trace("VaneThreadPoolWorkerThread", "Process - ConnectionEstablished: Unexpected exception");
            socket->AbortiveClose();
        }
        break;
    case VaneThreadPool::kReadCompleted:
        try {
            ProcessMessage(socket, buffer);
        } catch (...) {
            Trace("VaneThreadPoolWorkerThread", "Process - ReadCompleted: Unexpected exception");
            socket->AbortiveClose();
        }
        break;
    case VaneThreadPool::kConnectionClosing:
        try {
            OnConnectionClosing(socket);
        } catch (...) {
            Trace("VaneThreadPoolWorkerThread", "Process - ConnectionClosing: Unexpected exception");
        }
        try {
            socket->Close();
        } catch (...) {
        }
        break;
    case VaneThreadPool::kConnectionClosed:
        OnConnectionClosed(socket);
        break;
    default:
        break;
    }
    Release(socket);
    if (buffer)
        Release(buffer);
}

VaneSocketServerCon* VaneThreadPoolWorkerThread::ConnectionOf(CSocketServer::Socket* socket)
{
    EUnknown* user = socket->GetUserPtr();
    auto* con = dynamic_cast<VaneSocketServerCon*>(user);
    if (!con && user)
        Release(user);
    return con;
}

void VaneThreadPoolWorkerThread::OnConnectionEstablished(CSocketServer::Socket* socket, CIOBuffer* address)
{
    const char* category = "VTPWT::OnConnetionEstablished";
    const std::string peer(address->GetBuffer(), address->GetUsed());
    Trace(category, "Generating Connection Object");
    auto* con = new VaneSocketServerCon;
    socket->SetUserPtr(con);
    Trace(category, "Initialize Connection Object");
    if (con->Accept(m_pOwner, peer.c_str(), socket) != 0) {
        // Nobody to deliver to: the connection is not served.
        socket->SetUserPtr(nullptr);
        con->ForgetSocket();
        Release(con);
        socket->AbortiveClose();
        return;
    }
    Trace(category, "Connecting Connection Object");
    con->OnThreadStart();
    Trace(category, "Distribute Connection Object");
    m_pOwner->AddConnection(con);
    m_pOwner->AddRunning(con);
    Trace(category, "Connection established, start reading data");
    socket->Read();
    Release(con);
}

// A message that cannot be copied is dropped, but counts off its connection's
// backlog all the same: reading must not stop for good.
void VaneThreadPoolWorkerThread::ProcessMessage(CSocketServer::Socket* socket, CIOBuffer* buffer)
{
    if (!buffer || buffer->GetUsed() == 0)
        return;
    VaneSocketServerCon* con = ConnectionOf(socket);
    auto* message = new VaneMessage;
    if (con && message->SetData(buffer->GetBuffer(), static_cast<uint32_t>(buffer->GetUsed())) == 0)
        con->Deliver(message);
    else
        Release(message);
    if (con) {
        con->Handled(VaneSocketServerCon::Cost(buffer->GetUsed()));
        Release(con);
    }
}

void VaneThreadPoolWorkerThread::OnConnectionClosing(CSocketServer::Socket* socket)
{
    if (VaneSocketServerCon* con = ConnectionOf(socket)) {
        con->SetClosing();
        Release(con);
    }
}

void VaneThreadPoolWorkerThread::OnConnectionClosed(CSocketServer::Socket* socket)
{
    VaneSocketServerCon* con = ConnectionOf(socket);
    if (!con)
        return;
    m_pOwner->RemoveRunning(con);
    m_pOwner->RemoveConnection(con);
    try {
        socket->SetUserPtr(nullptr);
    } catch (...) {
    }
    try {
        con->OnDisconnect();
    } catch (...) {
    }
    try {
        con->ForgetSocket();
    } catch (...) {
    }
    Release(con);
}
