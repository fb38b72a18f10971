// Vane: connect, disconnect, the two connection lists and the global shutdown event.
#include "telephony/net/Vane.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneHeldBytes.h"
#include "telephony/net/VaneListen.h"
#include "telephony/net/VaneSocketServer.h"
#include "telephony/net/VaneThreadPool.h"
#include "telephony/net/VaneMessageOut.h"
#include "telephony/net/VaneNotify.h"
#include "telephony/net/WinsockError.h"

namespace {
// StartWinsock sets it and StopWinsock clears it; while it is 0, EnsureShutdownEvent answers -1,
// so Connect and ListenStart fail.
std::atomic<int> g_socketsStarted{0};
} // namespace

// The meter and the room event are shared pointers so the socket server (ShareHeldMeter) and
// served connections can keep them beyond the manager; the room event holds no descriptor until
// something waits on it or sets it.
Vane::Vane()
    : m_pServed(std::make_shared<VaneHeldBytes>()),
      m_pServedRoom(std::make_shared<ESocketEvent>(ESocketEvent::Made::OnFirstUse))
{
}

// The listeners are stopped before the lists go: their threads may still hand over a socket.
Vane::~Vane()
{
    m_pListener.reset();
    EndSocketServer();
}

VaneNotify* Vane::NewNotify()
{
    // The base manager hands out no notify object; derived managers override this.
    return nullptr;
}

VaneCon* Vane::CreateCon()
{
    // nothrow: out of memory gives null, which Connect turns into -1.
    return new (std::nothrow) VaneCon;
}

int Vane::StartWinsock()
{
    // Nothing to start on POSIX sockets; SIGPIPE is avoided per send.
    g_socketsStarted = 1;
    return 1;
}

void Vane::StopWinsock()
{
    g_socketsStarted = 0;
}

int Vane::EnsureShutdownEvent()
{
    if (!g_socketsStarted)
        return -1;
    // The event is kept only once its eventfd exists, so a failed attempt (-3) is tried again on
    // the next call.
    if (!m_pShutdown) {
        auto event = std::make_unique<ESocketEvent>();
        if (event->IsValid())
            m_pShutdown = std::move(event);
    }
    return m_pShutdown ? 0 : -3;
}

int32_t Vane::Connect(const char* host, int32_t port, void* context, const char* socksHost, int32_t socksPort,
                      int32_t flags)
{
    if (EnsureShutdownEvent() != 0)
        return -1;
    VaneCon* con = CreateCon();
    if (!con)
        return -1;
    con->SetManager(this);
    // The extra reference keeps con alive across its own Connect. On failure, both that reference
    // and the one from CreateCon are dropped after Disconnect; on success, only the extra one
    // goes.
    AddRef(con);
    const int32_t result = con->Connect(host, port, context, socksHost, socksPort, flags);
    if (result != 0) {
        Disconnect(con, 1, nullptr);
        Release(con);
    }
    Release(con);
    return result;
}

int32_t Vane::Disconnect(VaneCon* con, int wait, VaneDisconnectCallback* callback)
{
    if (con) {
        // A local reference keeps the connection alive while it ends and WaitForRelease blocks;
        // the callback is not called on this path.
        AddRef(con);
        con->Disconnect();
        if (wait)
            con->WaitForRelease();
        Release(con);
        return 0;
    }
    std::vector<VaneCon*> snapshot;
    {
        // The list holds no references, so only connections whose count is still above 0 are
        // taken, each with a reference of its own; disconnects and waits then run outside
        // m_conLock, so RemoveConnection can take that lock meanwhile.
        std::lock_guard lock(m_conLock);
        for (VaneCon* c : m_connections) {
            if (AddRefIfAlive(c))
                snapshot.push_back(c);
        }
    }
    for (VaneCon* c : snapshot) {
        c->Disconnect();
        if (wait)
            c->WaitForRelease();
        if (callback)
            callback->OnConnectionEnded(c);
        Release(c);
    }
    // Connections already at count 0 were left out of the snapshot; polling every 10 ms waits
    // until they too have left the list.
    if (wait) {
        while (ConnectionCount() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

void Vane::AddConnection(VaneCon* con)
{
    std::lock_guard lock(m_conLock);
    m_connections.Add(con);
}

void Vane::RemoveConnection(VaneCon* con)
{
    std::lock_guard lock(m_conLock);
    m_connections.Remove(con);
}

void Vane::AddRunning(VaneCon* con)
{
    // The running list has its own lock, apart from m_conLock.
    std::lock_guard lock(m_runLock);
    m_running.Add(con);
}

void Vane::RemoveRunning(VaneCon* con)
{
    std::lock_guard lock(m_runLock);
    m_running.Remove(con);
}

size_t Vane::ConnectionCount()
{
    std::lock_guard lock(m_conLock);
    return m_connections.size();
}

size_t Vane::RunningCount()
{
    std::lock_guard lock(m_runLock);
    return m_running.size();
}

int32_t Vane::SendToAll(VaneCon* con, const char* bytes, uint32_t length, int wait)
{
    int32_t failures = 0;
    std::vector<VaneMessageOut*> handed;
    {
        std::lock_guard lock(m_runLock);
        for (VaneCon* c : m_running) {
            // A given con restricts the send to that one connection; null sends to every running
            // connection.
            if (con && c != con)
                continue;
            auto* message = new (std::nothrow) VaneMessageOut;
            if (!message || message->SetData(bytes, length) != 0) {
                if (message)
                    Release(message);
                ++failures;
                // An allocation or copy failure counts once and stops the handing out, so the
                // remaining connections get nothing.
                break;
            }
            // The second reference keeps the message readable after SendMsg; the loop below drops
            // it once m_lResult is read.
            AddRef(message);
            handed.push_back(message);
            // A refusal counts here, and again below when m_lResult is nonzero too.
            if (c->SendMsg(message) != 0)
                ++failures;
        }
    }
    // The waits run after m_runLock is dropped, so a slow connection doesn't block AddRunning or
    // RemoveRunning. Without wait, m_lResult is read as it stands at that moment.
    for (VaneMessageOut* message : handed) {
        if (wait)
            message->m_evCompleted.Wait();
        if (message->m_lResult != 0)
            ++failures;
        Release(message);
    }
    return failures;
}

int32_t Vane::CallAll(intptr_t a, intptr_t b, intptr_t c)
{
    std::vector<VaneNotify*> notifies;
    {
        std::lock_guard lock(m_runLock);
        for (VaneCon* con : m_running) {
            if (VaneNotify* n = con->GetNotify())
                notifies.push_back(n);
        }
    }
    // The calls run outside m_runLock; each notify taken from GetNotify is released after its
    // call.
    for (VaneNotify* n : notifies) {
        n->OnUserCall(a, b, c);
        Release(n);
    }
    return 0;
}

int32_t Vane::ListenStart(int32_t port, const char* address, int32_t completionPort)
{
    // Either path would cut a larger port to 16 bits and listen on another one.
    if (port < 0 || port > 65535) {
        WSASetLastError(WSAEINVAL);
        return 0;
    }
    if (EnsureShutdownEvent() != 0)
        return 0;
    VaneHeldBytes::FixAllocatorThresholds();
    // null, "" and "*" all mean every address: the socket server then gets "" and the listening
    // thread nullptr.
    const bool everyAddress = !address || !*address || std::string_view(address) == "*";
    // IsWindowsNT always answers 1, so completionPort 1 alone picks the socket server.
    if (completionPort == 1 && IsWindowsNT())
        return StartSocketServer(port, everyAddress ? "" : address);
    // Any earlier listener is destroyed before the new one is made.
    m_pListener.reset();
    m_pListener.reset(new (std::nothrow) VaneListen(this));
    if (!m_pListener)
        return 0;
    m_pListener->SetAddress(port, everyAddress ? nullptr : address);
    return m_pListener->Start();
}

int32_t Vane::StartSocketServer(int32_t port, const char* address)
{
    try {
        // Pool and server are made once and kept; a later call only applies the reject flag and
        // protocol again and starts them.
        if (!m_pPool) {
            m_pPool = std::make_unique<VaneThreadPool>(this);
            m_pPool->Start();
        }
        if (!m_pServer) {
            // The cast keeps the port, since ListenStart has already checked it is within 0-65535.
            m_pServer = std::make_unique<VaneSocketServer>(address, static_cast<uint16_t>(port), 10, 10, 25001,
                                                           m_pPool.get(), 4);
            m_pServer->ShareHeldMeter(m_pServed);
        }
        m_pServer->SetRejectIncoming(m_lReject != 0);
        m_pServer->SetProtocol(m_lProtocol);
        m_pServer->Start();
        m_pServer->StartAcceptingConnections();
        return 1;
    } catch (const CKitException& e) {
        LogTrace("Vane", "Error starting Socketserver: Error 0x%08x, [%s], located at [%s]", 0, e.what(),
                 e.Where().c_str());
    } catch (...) {
        LogTrace("Vane", "Error starting Socketserver: Unknown Exception !");
    }
    return 0;
}

// Shut down, let the pool finish what was queued, then let go of the sockets.
void Vane::EndSocketServer()
{
    if (m_pServer)
        m_pServer->InitiateShutdown();
    if (m_pPool)
        m_pPool->WaitForShutdownToComplete();
    if (m_pServer) {
        m_pServer->WaitForShutdownToComplete();
        m_pServer->ReleaseSockets();
    }
    // The server goes before the pool, because it was given a raw pointer to the pool.
    m_pServer.reset();
    m_pPool.reset();
}

int32_t Vane::ListenStop()
{
    // Only accepting stops; the socket server and its connections stay until EndSocketServer.
    if (m_pServer)
        m_pServer->StopAcceptingConnections();
    m_pListener.reset();
    return 0;
}

int32_t Vane::VaneExit(VaneDisconnectCallback* callback)
{
    // A call made while an exit is running returns 0 at once; the flag is cleared at the end, so
    // the manager can exit again later.
    if (m_lExit)
        return 0;
    m_lExit = 1;
    // Anything waiting on GetShutdownEvent() wakes before the connections are ended.
    if (m_pShutdown)
        m_pShutdown->Set();
    m_pListener.reset();
    // No new connection while the others are waited for: clients that keep
    // connecting would otherwise keep the exit waiting as long as they do.
    if (m_pServer)
        m_pServer->StopAcceptingConnections();
    // The connections are ended and awaited only when the shutdown event exists, that is after a
    // Connect or ListenStart got that far.
    if (m_pShutdown) {
        Disconnect(nullptr, 1, callback);
        m_pShutdown.reset();
    }
    EndSocketServer();
    m_lExit = 0;
    return 0;
}

int32_t Vane::SetRejectConnections(int32_t flag)
{
    // Stored even without a server, so a server made later gets it in StartSocketServer.
    m_lReject = flag;
    if (m_pServer)
        m_pServer->SetRejectIncoming(flag != 0);
    return flag;
}
