// Vane: the connection manager; creates client connections, knows them all and ends them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "telephony/net/ELogBaseNotify.h"
#include "telephony/net/ESocketEvent.h"
#include "telephony/net/VaneConList.h"

class VaneCon;
class VaneHeldBytes;
class VaneListen;
class VaneNotify;
class VaneSocketServer;
class VaneThreadPool;

// Called once per connection that Disconnect ends.
class VaneDisconnectCallback {
public:
    virtual void OnConnectionEnded(VaneCon* con) = 0;
    virtual ~VaneDisconnectCallback() = default;
};

// A derived class supplies the notify object of every new connection
// through NewNotify (the CTI application hands out its CTI connection).
// The connection list holds no references: a connection is in it from its
// Connect until its destructor. Connect and Disconnect run on the caller's
// thread and never need its event loop.
class Vane : public ELogBaseNotify {
public:
    Vane();
    Vane(const Vane&) = delete;
    Vane& operator=(const Vane&) = delete;

    // Trace sink: empty.
    void LogError(const char*) override {}
    void LogWarning(const char*) override {}
    void LogInfo(const char*) override {}
    void LogTrace(const char*, const char*, ...) override {}
    // Neither disconnects nor waits: owners call Disconnect(nullptr, 1, nullptr) first.
    ~Vane() override;
    // A notify object carrying one reference for the caller, or none.
    virtual VaneNotify* NewNotify();
    // Creates each client connection (one reference); derived managers and tests may supply their own.
    virtual VaneCon* CreateCon();

    static int StartWinsock();
    static void StopWinsock();
    int EnsureShutdownEvent();
    ESocketEvent* GetShutdownEvent() const { return m_pShutdown.get(); }

    // 0, -1, or the connection's error (10061 refused, 11001 host not found ...).
    int32_t Connect(const char* host, int32_t port, void* context, const char* socksHost, int32_t socksPort,
                    int32_t flags);
    // con none: every connection. wait: until the connection objects are destroyed.
    int32_t Disconnect(VaneCon* con, int wait, VaneDisconnectCallback* callback);

    void AddConnection(VaneCon* con);
    void RemoveConnection(VaneCon* con);
    void AddRunning(VaneCon* con);
    void RemoveRunning(VaneCon* con);
    size_t ConnectionCount();
    size_t RunningCount();

    // Count of failures; a refused message counts twice.
    int32_t SendToAll(VaneCon* con, const char* bytes, uint32_t length, int wait);
    int32_t CallAll(intptr_t a, intptr_t b, intptr_t c);
    // Listens on the port (address none, empty or "*": every local address);
    // completionPort 1 chooses the socket server, otherwise the listening thread.
    // 1 when listening, else 0 with the Windows Sockets error set (10022 for
    // a port outside 0-65535).
    int32_t ListenStart(int32_t port, const char* address, int32_t completionPort);
    int32_t ListenStop();
    int32_t VaneExit(VaneDisconnectCallback* callback);
    int32_t IsRejectingConnections() const { return m_lReject; }
    int32_t SetRejectConnections(int32_t flag);
    static int32_t IsWindowsNT() { return 1; }
    // The total of what every served connection holds for its client, on
    // both listening paths (the limit: VaneHeldBytes::kLimit).
    const std::shared_ptr<VaneHeldBytes>& ServedBytes() const { return m_pServed; }
    // Past the total (with need bytes more): resets the listening thread's
    // connections that hold the most (of equal ones, the one whose oldest
    // unsent byte waited longest), logged as the socket server logs its
    // resets. A connection holding no more than it holds from its start,
    // or ending already, is left alone. True when the room is there.
    bool KeepServedBytesBounded(int64_t need = 0);
    // How long a served connection's queued bytes wait for a client that
    // takes nothing before it is reset; tests shorten it.
    uint32_t ServedWriteWaitMs() const { return m_servedWriteWaitMs.load(); }
    void SetServedWriteWaitMs(uint32_t ms) { m_servedWriteWaitMs = ms; }
    // Set each time a connection of the listening thread has ended and let
    // go of all it held: a new client waiting for room is looked at again.
    // Each such connection holds it: its end may come after the manager's.
    const std::shared_ptr<ESocketEvent>& ServedRoomEvent() const { return m_pServedRoom; }
    VaneListen* Listener() const { return m_pListener.get(); }
    VaneSocketServer* SocketServer() const { return m_pServer.get(); }

private:
    int32_t m_lExit = 0;
    std::atomic<int32_t> m_lReject{0};
    std::mutex m_conLock;
    VaneConList m_connections;
    std::mutex m_runLock;
    VaneConList m_running;
    std::unique_ptr<ESocketEvent> m_pShutdown;
    std::unique_ptr<VaneListen> m_pListener;
    int32_t m_lProtocol = -1;
    std::unique_ptr<VaneThreadPool> m_pPool;
    std::unique_ptr<VaneSocketServer> m_pServer;
    std::shared_ptr<VaneHeldBytes> m_pServed;
    std::atomic<uint32_t> m_servedWriteWaitMs{30000};
    std::mutex m_roomLock; // one thread makes room at a time
    std::shared_ptr<ESocketEvent> m_pServedRoom;
    int32_t StartSocketServer(int32_t port, const char* address);
    void EndSocketServer();
};
