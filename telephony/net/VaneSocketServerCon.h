// VaneSocketServerCon: the connection object of one socket accepted by the socket server.
#pragma once

#include <string>

#include "telephony/net/ESyncObject.h"
#include "telephony/net/VaneCon.h"
#include "telephony/net/serverkit/CSocketServer.h"

// It has no threads and no queues of its own: the pool's workers deliver
// each complete message to the notify object, one at a time and in the order
// read, and sends go to the socket's write queue.
// Locks are taken in the order receive, state, socket.
class VaneSocketServerCon : public VaneCon {
public:
    VaneSocketServerCon() = default;
    ~VaneSocketServerCon() override;

    void ClearQueues() override {}
    int32_t StartThreads() override { return -1; }
    int32_t Accept(int, const char*, int32_t) override { return -1; }
    int32_t Connect(const char*, int32_t, void*, const char*, int32_t, int32_t) override { return -1; }
    int32_t Disconnect() override;
    int32_t SendMsg(VaneMessageOut* message) override;
    VaneMessageOut* GetNextMsg() override { return nullptr; }
    void DispatchReceived() override {}
    void QueueReceived(VaneMessage* message) override;
    bool IsMessageBased() override { return true; }
    int32_t CreateNotify() override { return 0; }
    int32_t WaitForRelease() override { return 1; }
    void OnThreadStop() override { OnDisconnect(); }
    void OnThreadStart() override;

    // Links the socket and a new notify object of the owner; the address is
    // "host:port". -1 when the owner has no notify object to give.
    int32_t Accept(Vane* owner, const char* address, CSocketServer::Socket* socket);
    // Delivers one complete message (its reference passes) unless closing.
    void Deliver(VaneMessage* message);
    void SetClosing();
    void OnDisconnect();
    void ForgetSocket();

private:
    // The socket with a reference for the caller, or none.
    CSocketServer::Socket* SafeSocket();

    ECriticalSection m_csSocket;
    CSocketServer::Socket* m_pSocket = nullptr;
    std::string m_strAddress;
    ECriticalSection m_csReceive;
    ECriticalSection m_csState;
    bool m_bClosing = false;
    bool m_bDisconnected = false;
};
