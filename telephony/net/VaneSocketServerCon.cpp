// VaneSocketServerCon: accepting, delivering, sending and ending a served connection.
#include "telephony/net/VaneSocketServerCon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>

#include "telephony/net/Vane.h"
#include "telephony/net/VaneMessageOut.h"
#include "telephony/net/VaneNotify.h"
#include "telephony/net/VaneOutBuffer.h"

VaneSocketServerCon::~VaneSocketServerCon()
{
    ForgetSocket();
}

// The owner's NewNotify and the attaching run before the state lock is
// taken: the notify object takes its own locks there, which it otherwise
// takes before ours (its receive lock while it sends).
int32_t VaneSocketServerCon::Accept(Vane* owner, const char* address, CSocketServer::Socket* socket)
{
    VaneNotify* notify = owner ? owner->NewNotify() : nullptr;
    if (notify) {
        notify->SetCon(this);
        notify->m_pContext = nullptr;
    }
    ESingleLock state(&m_csState, true);
    SetManager(owner);
    m_strAddress = address ? address : "";
    {
        ESingleLock lock(&m_csSocket, true);
        if (socket)
            AddRef(socket);
        m_pSocket = socket;
    }
    if (!notify)
        return -1;
    const size_t colon = m_strAddress.find(':');
    const std::string host = m_strAddress.substr(0, colon);
    const int32_t port = colon == std::string::npos ? 0 : std::atoi(m_strAddress.c_str() + colon + 1);
    SetPeer(host.c_str(), port);
    std::snprintf(notify->m_szPeerName, sizeof notify->m_szPeerName, "%s", host.c_str());
    notify->m_lPeerPort = port;
    SetNotify(notify);
    SetConnected(true);
    return 0;
}

void VaneSocketServerCon::OnThreadStart()
{
    ESingleLock state(&m_csState, true);
    SetConnected(true);
    if (VaneNotify* notify = GetNotify()) {
        notify->OnConnected();
        Release(notify);
    }
}

void VaneSocketServerCon::Deliver(VaneMessage* message)
{
    {
        ESingleLock receive(&m_csReceive, true);
        bool open;
        {
            ESingleLock state(&m_csState, true);
            open = !m_bDisconnected && !m_bClosing;
        }
        if (open) {
            if (VaneNotify* notify = GetNotify()) {
                notify->OnReceive(message->Data(), message->Length());
                Release(notify);
            }
        }
    }
    Release(message);
}

void VaneSocketServerCon::Charge(uint64_t cost)
{
    std::lock_guard lock(m_backlogLock);
    m_backlog += int64_t(cost);
    if (!m_bReadsHeld && Backlogged(kReceiveBacklog))
        HoldReads(true);
}

void VaneSocketServerCon::Handled(uint64_t cost)
{
    std::lock_guard lock(m_backlogLock);
    m_backlog -= int64_t(cost);
    if (m_bReadsHeld && !Backlogged(kReceiveBacklog / 2))
        HoldReads(false);
}

uint64_t VaneSocketServerCon::Backlog()
{
    std::lock_guard lock(m_backlogLock);
    return uint64_t(std::max<int64_t>(m_backlog, 0));
}

void VaneSocketServerCon::ResumeReading()
{
    std::lock_guard lock(m_backlogLock);
    if (m_bReadsHeld && !Backlogged(kReceiveBacklog / 2))
        HoldReads(false);
}

bool VaneSocketServerCon::Backlogged(uint64_t bound)
{
    const uint64_t pooled = uint64_t(std::max<int64_t>(m_backlog, 0));
    if (pooled >= bound)
        return true;
    VaneNotify* notify = GetNotify();
    if (!notify)
        return false;
    // A waiting request lifts the bound, up to the hard one; there it ends
    // once the pool has handed on what was read.
    const uint64_t held = pooled + notify->ReceiveBacklog();
    bool full = held >= bound;
    if (full && notify->AwaitsReply()) {
        full = held >= kHoldLimit;
        if (full && pooled == 0)
            notify->OnHoldLimit();
    }
    Release(notify);
    return full;
}

void VaneSocketServerCon::HoldReads(bool hold)
{
    m_bReadsHeld = hold;
    if (CSocketServer::Socket* socket = SafeSocket()) {
        socket->HoldReads(hold);
        Release(socket);
    }
}

void VaneSocketServerCon::QueueReceived(VaneMessage* message)
{
    Release(message); // nothing queues here; the reference is dropped
}

void VaneSocketServerCon::SetClosing()
{
    ESingleLock state(&m_csState, true);
    m_bClosing = true;
}

void VaneSocketServerCon::OnDisconnect()
{
    bool first;
    {
        ESingleLock state(&m_csState, true);
        m_bClosing = true;
        first = !m_bDisconnected;
        if (first) {
            SetConnected(false);
            m_bDisconnected = true;
        }
    }
    if (!first)
        return;
    VaneNotify* notify = GetNotify();
    SetNotify(nullptr);
    if (notify) {
        if (m_bResetForRoom)
            notify->OnResetForRoom();
        notify->OnDisconnectedFrom(this);
        notify->DetachCon(this); // a shared notify may carry another connection by now
        Release(notify);
    }
}

int32_t VaneSocketServerCon::Disconnect()
{
    SetClosing();
    if (CSocketServer::Socket* socket = SafeSocket()) {
        socket->Shutdown(SHUT_RDWR);
        socket->Close();
        Release(socket);
    }
    return 0;
}

// Hands the write to the socket's queue and answers at once: a peer that
// reads slowly or not at all holds up only its own messages.
int32_t VaneSocketServerCon::SendMsg(VaneMessageOut* message)
{
    if (!message)
        return -1;
    CSocketServer::Socket* socket = nullptr;
    bool queued = false;
    if (IsConnected()) {
        ESingleLock state(&m_csState, true);
        if (!m_bClosing) {
            if ((socket = SafeSocket())) {
                // The buffer completes the message, written or not.
                queued = socket->Write(new VaneOutBuffer(message, socket->Server().HeldMeter()));
            }
        }
    }
    if (socket) {
        // Out of the state lock: making room closes connections.
        if (queued)
            socket->Server().KeepHeldBytesBounded();
        Release(socket);
        return queued ? 0 : -1;
    }
    message->m_lResult = -1;
    message->m_evCompleted.Set();
    Release(message);
    return -1;
}

std::shared_ptr<VaneHeldBytes> VaneSocketServerCon::ServedMeter() const
{
    Vane* owner = GetManager();
    return owner ? owner->ServedBytes() : nullptr;
}

CSocketServer::Socket* VaneSocketServerCon::SafeSocket()
{
    ESingleLock lock(&m_csSocket, true);
    if (m_pSocket)
        AddRef(m_pSocket);
    return m_pSocket;
}

void VaneSocketServerCon::ForgetSocket()
{
    CSocketServer::Socket* socket;
    {
        ESingleLock lock(&m_csSocket, true);
        socket = m_pSocket;
        m_pSocket = nullptr;
    }
    if (socket)
        Release(socket);
}
