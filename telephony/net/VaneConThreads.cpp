// VaneCon: the sender thread (socket events, reads, chunked sends) and the receiver thread.
#include "telephony/net/VaneCon.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <new>
#include <poll.h>
#include <sys/socket.h>

#include "telephony/net/Vane.h"
#include "telephony/net/VaneHeldBytes.h"
#include "telephony/net/VaneMessageOut.h"
#include "telephony/net/VaneSteadyMs.h"
#include "telephony/net/VaneNotify.h"
#include "telephony/net/WinsockError.h"

void VaneCon::SenderThreadFunc(VaneCon* con)
{
    con->SenderRun();
}

void VaneCon::ReceiverThreadFunc(VaneCon* con)
{
    con->ReceiverRun();
}

int32_t VaneCon::PrepareSocket()
{
    const int flags = fcntl(m_socket, F_GETFL);
    if (flags < 0 || fcntl(m_socket, F_SETFL, flags | O_NONBLOCK) < 0)
        return WinsockErrorFromErrno(errno);
    return 0;
}

int32_t VaneCon::SendChunk(const char* bytes, uint32_t length, int32_t* error)
{
    for (;;) {
        // MSG_NOSIGNAL: a peer that has gone gives an error, not SIGPIPE.
        const ssize_t n = send(m_socket, bytes, length, MSG_NOSIGNAL);
        if (n >= 0)
            return static_cast<int32_t>(n);
        if (errno != EINTR) {
            *error = WinsockErrorFromErrno(errno);
            return -1;
        }
    }
}

// The sender owns the creation reference from here on and releases it when it leaves.
void VaneCon::SenderRun()
{
    const int32_t setupError = PrepareSocket();
    if (setupError != 0) {
        m_lSenderSetupError = setupError;
        m_senderEnded.Set();
        m_startEvent.Set();
        return;
    }
    m_lSenderSetupError = 0;
    OnThreadStart();
    constexpr int kEvents = 4;
    ESocketEvent* events[kEvents] = {m_pManager ? m_pManager->GetShutdownEvent() : nullptr,
                                     &m_hEventThreadShutdown, &m_evSendQueued, &m_evReadResume};
    m_startEvent.Set();

    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kReceiveBuffer]);
    VaneMessageOut* inProgress = nullptr;
    bool peerGone = false;
    while (!peerGone) {
        short revents = 0;
        // A hang-up or error is reported even while not reading; what the
        // socket still holds is then read all the same.
        const bool reading = MayRead();
        const short wanted = (reading ? POLLIN : 0) | (inProgress ? POLLOUT : 0);
        int waitMs = StallWaitMs(inProgress);
        if (m_bWaitingForRoom)
            waitMs = waitMs < 0 ? kRoomLookMs : std::min(waitMs, kRoomLookMs);
        const int which = WaitForAny(events, kEvents, m_socket, wanted, waitMs, &revents);
        if (which == WAIT_TIMEOUT_RESULT) {
            if (Stalled(inProgress)) {
                ResetForRoom(); // it would hold its queue for good
                peerGone = true;
            }
        } else if (which == 2) {
            m_evSendQueued.Reset();
            MakeRoomWhenOver();
            if (!inProgress) {
                inProgress = GetNextMsg();
                if (m_pServed)
                    m_oldestUnsentMs = inProgress ? inProgress->m_queuedMs : 0;
                peerGone = !SendLoop(inProgress);
            }
        } else if (which == 3) {
            m_evReadResume.Reset(); // looked at again by MayRead
        } else if (which == kEvents) {
            if (revents & (POLLIN | POLLHUP | POLLERR))
                peerGone = !ReadOnce(buffer.get());
            if (!peerGone && (revents & POLLOUT) && inProgress)
                peerGone = !SendLoop(inProgress);
        } else {
            break; // a shutdown event or a failed wait
        }
    }
    // Data read before the peer's close still reaches the notify object,
    // ahead of OnDisconnected.
    if (peerGone)
        m_bDrainOnStop = true;
    if (inProgress)
        Finish(inProgress, false);
    OnThreadStop();
    m_senderEnded.Set();
    Release(this);
}

// The backlog is what was read and is not handled yet: the received queue
// and what the notify object keeps. While a request waits for its reply the
// notify object's part may grow up to the hard bound: the reply may stand
// behind any amount of data that only the waiting thread would handle, and
// nothing may be dropped. At the hard bound the request cannot get its reply
// without more memory: once the receiver has handled what was read (the
// reply may be in it), the notify object ends the wait. The received queue
// has a bound of its own, well below the backlog's: its bytes may take
// several times as much once the notify object keeps them as lines, and the
// receiver empties it on its own.
bool VaneCon::MayRead()
{
    // Past the served total nothing more is read until room is made: the
    // reads of a thousand connections would charge on while one thread
    // resets. The sender looks again every kRoomLookMs meanwhile.
    m_bWaitingForRoom = false;
    if (m_pServed && m_pServed->Over()) {
        MakeRoomWhenOver();
        if (m_pServed->Over()) {
            m_bWaitingForRoom = true;
            return false;
        }
    }
    const uint64_t queued = m_receivedBytes;
    if (queued >= kReceivedQueueBound)
        return false;
    VaneNotify* notify = GetNotify();
    if (!notify)
        return true;
    const uint64_t held = queued + notify->ReceiveBacklog();
    bool may = held < kReceiveBacklog;
    if (!may && notify->AwaitsReply()) {
        may = held < kHoldLimit;
        if (!may) {
            // The receiver wakes us once it has handled what is queued (the
            // reply may be in it), unless it has done so already.
            m_bAtHoldLimit = true;
            if (m_receivedBytes.load() == 0 && m_bAtHoldLimit.exchange(false))
                notify->OnHoldLimit();
        }
    }
    Release(notify);
    return may;
}

// One receive per read event. False when the connection has ended: a read
// of 0 bytes is the peer's close, a hard error its loss.
bool VaneCon::ReadOnce(char* buffer)
{
    if (!buffer)
        return true;
    ssize_t n;
    do {
        n = recv(m_socket, buffer, kReceiveBuffer, 0);
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return false;
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK;
    auto* message = new (std::nothrow) VaneMessage;
    if (!message)
        return true;
    if (message->SetData(buffer, static_cast<uint32_t>(n)) != 0) {
        Release(message);
        return true;
    }
    QueueReceived(message);
    return true;
}

// Sends the message in progress and the ones queued behind it. A send that
// would block keeps the message in progress for the next write event.
bool VaneCon::SendLoop(VaneMessageOut*& message)
{
    while (message) {
        int32_t error = 0;
        while (message->m_dwRemaining > 0) {
            const int32_t sent =
                SendChunk(message->m_pCursor, std::min(message->m_dwRemaining, kSendChunk), &error);
            if (sent < 0)
                break;
            message->m_pCursor += sent;
            message->m_dwRemaining -= static_cast<uint32_t>(sent);
            if (m_pServed && sent > 0) {
                m_sendQueued -= uint64_t(sent);
                m_lastSendMs = VaneSteadyMs();
            }
        }
        if (message->m_dwRemaining > 0)
            return error == WSAEWOULDBLOCK;
        Finish(message, true);
        message = GetNextMsg();
        if (m_pServed)
            m_oldestUnsentMs = message ? message->m_queuedMs : 0;
    }
    return true;
}

// Only a served connection's queue has a write wait.
int VaneCon::StallWaitMs(bool sending) const
{
    if (!m_pServed || !sending || !m_pManager)
        return -1;
    const int64_t left = m_lastSendMs.load() + m_pManager->ServedWriteWaitMs() - VaneSteadyMs();
    return int(std::clamp<int64_t>(left, 0, m_pManager->ServedWriteWaitMs())) + 1;
}

bool VaneCon::Stalled(bool sending) const
{
    return m_pServed && sending && m_pManager
        && VaneSteadyMs() - m_lastSendMs.load() >= int64_t(m_pManager->ServedWriteWaitMs());
}

void VaneCon::ReceiverRun()
{
    AddRef(this);
    ESocketEvent* events[3] = {m_pManager ? m_pManager->GetShutdownEvent() : nullptr,
                               &m_hEventThreadShutdown, &m_evDataReceived};
    m_startEvent.Set();
    for (;;) {
        const int which = WaitForAny(events, 3, -1, 0, -1, nullptr);
        if (which == 2) {
            m_evDataReceived.Reset();
            DispatchReceived();
            continue;
        }
        if (which == 1 && m_bDrainOnStop)
            DispatchReceived();
        break;
    }
    m_receiverEnded.Set();
    Release(this);
}
