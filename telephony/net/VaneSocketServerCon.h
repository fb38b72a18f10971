// VaneSocketServerCon: the connection object of one socket accepted by the socket server.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "telephony/net/ESyncObject.h"
#include "telephony/net/VaneCon.h"
#include "telephony/net/serverkit/CSocketServer.h"

// It has no threads and no queues of its own: the pool's workers deliver
// each complete message to the notify object, one at a time and in the order
// read, and sends go to the socket's write queue (bounded: a peer too far
// behind loses its connection, see CSocketServer::Socket::Write).
//
// Back-pressure as on the client side: the socket stops reading while the
// messages read and not yet handled (Cost each, in the pool) and what the
// notify object keeps (its ReceiveBacklog) reach kReceiveBacklog, and reads
// again below half; TCP slows the peer down and nothing is dropped. While
// the notify object awaits a reply its part may grow up to kHoldLimit: the
// reply comes behind the rest. There reading stops and, once the pool has
// drained, the notify object ends the wait (OnHoldLimit).
//
// Locks are taken in the order receive, state, socket; the backlog lock
// comes before the socket lock and the notify object's.
class VaneSocketServerCon : public VaneCon {
public:
    // What a message in the pool holds besides its bytes: the buffer, its
    // block and the queue entry.
    static constexpr uint64_t kMessageOverhead = 128;
    static constexpr uint64_t Cost(size_t length) { return length + kMessageOverhead; }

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
    // The reader handed messages of this cost to the pool; a worker handled one.
    void Charge(uint64_t cost);
    void Handled(uint64_t cost);
    // What its messages in the pool cost now.
    uint64_t Backlog();
    // The notify object's backlog fell, or it awaits a reply now.
    void ResumeReading() override;
    void SetClosing();
    // Reset to make room: at its end its notify object lets go of what it
    // keeps for it (OnResetForRoom), on the worker that ends it.
    void MarkResetForRoom() { m_bResetForRoom = true; }
    void OnDisconnect();
    std::shared_ptr<VaneHeldBytes> ServedMeter() const override;
    void ForgetSocket();

private:
    // The socket with a reference for the caller, or none.
    CSocketServer::Socket* SafeSocket();
    // Under m_backlogLock: whether the backlog keeps the socket from
    // reading; bound is the limit, or half of it to read again.
    bool Backlogged(uint64_t bound);
    void HoldReads(bool hold);

    ECriticalSection m_csSocket;
    CSocketServer::Socket* m_pSocket = nullptr;
    std::string m_strAddress;
    ECriticalSection m_csReceive;
    ECriticalSection m_csState;
    bool m_bClosing = false;
    bool m_bDisconnected = false;
    std::mutex m_backlogLock;
    int64_t m_backlog = 0; // a worker may count a message off before it was counted on
    bool m_bReadsHeld = false;
    std::atomic<bool> m_bResetForRoom{false};
};
