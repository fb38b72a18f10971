// VaneThreadPoolWorkerThread: connection set-up, message delivery and the end of a served connection.
#include "telephony/net/VaneThreadPoolWorkerThread.h"

#include "telephony/net/Vane.h"
#include "telephony/net/VaneMessage.h"
#include "telephony/net/VaneSocketServerCon.h"
#include "telephony/net/VaneThreadPool.h"

// Workers handle one queued event at a time. An established event creates a VaneSocketServerCon,
// links it to the socket and the owner, registers it and starts reading. A read event copies the
// buffer into a VaneMessage, delivers it and counts its cost off the connection's backlog. A
// closing event marks the connection closing and closes the socket. A closed event unregisters the
// connection, unlinks it from the socket and disconnects it. After each event, Process releases
// the socket and buffer references DoDispatch took.
bool VaneThreadPoolWorkerThread::Initialise()
{
    auto* pool = dynamic_cast<VaneThreadPool*>(&GetThreadPool());
    if (!pool)
        return false;
    // OnConnectionEstablished and OnConnectionClosed use the owner without a check, so they rely
    // on this having succeeded.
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
            // The socket is reset, so the peer is not left on a connection that was only half set
            // up.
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
        // Close runs even when OnConnectionClosing threw; its own exception is swallowed so that
        // the references are still released below.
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
    // Something other than a connection sits in the slot: the reference GetUserPtr gave is
    // returned at once.
    if (!con && user)
        Release(user);
    return con;
}

void VaneThreadPoolWorkerThread::OnConnectionEstablished(CSocketServer::Socket* socket, CIOBuffer* address)
{
    const char* category = "VTPWT::OnConnetionEstablished";
    // The address bytes carry no terminator; the copy gives Accept a terminated "host:port"
    // string.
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
    // Reading starts only at the end of this method, so no read event reaches a connection that
    // has not been started and registered.
    con->OnThreadStart();
    Trace(category, "Distribute Connection Object");
    m_pOwner->AddConnection(con);
    m_pOwner->AddRunning(con);
    Trace(category, "Connection established, start reading data");
    socket->Read();
    Release(con);
}

// A message that cannot be copied is dropped, but counts off its connection's
// backlog all the same: reading must not stop for good; so does one whose
// notify object threw. The copy is held beside the buffer while it is
// delivered and is charged as well: each worker may hold one, of up to the
// longest message.
void VaneThreadPoolWorkerThread::ProcessMessage(CSocketServer::Socket* socket, CIOBuffer* buffer)
{
    if (!buffer || buffer->GetUsed() == 0)
        return;
    // The destructor runs on every exit, including an exception from Deliver. For a 72-byte
    // message it discharges 72 from the meter and counts 200 off the backlog.
    struct Handling {
        VaneSocketServerCon* con;
        std::shared_ptr<CBufferMeter> meter;
        uint64_t bytes;
        ~Handling()
        {
            if (meter)
                meter->Discharge(int64_t(bytes));
            if (con) {
                con->Handled(VaneSocketServerCon::Cost(bytes));
                Release(con);
            }
        }
    } handling{ConnectionOf(socket), socket->Server().HeldMeter(), buffer->GetUsed()};
    if (handling.meter)
        handling.meter->Charge(int64_t(handling.bytes));
    // Without a connection there is nothing to deliver to, but the meter is still discharged.
    if (!handling.con)
        return;
    auto* message = new VaneMessage;
    // When the copy succeeds, Deliver takes over the message's reference; otherwise the message is
    // released here.
    if (message->SetData(buffer->GetBuffer(), static_cast<uint32_t>(handling.bytes)) == 0)
        handling.con->Deliver(message);
    else
        Release(message);
}

void VaneThreadPoolWorkerThread::OnConnectionClosing(CSocketServer::Socket* socket)
{
    if (VaneSocketServerCon* con = ConnectionOf(socket)) {
        // Once marked closing, the connection drops later deliveries instead of handing them on.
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
    // Each step has its own guard, so a failing step does not skip the ones after it or the final
    // Release.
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
