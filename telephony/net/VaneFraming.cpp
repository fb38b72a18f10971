// VaneFraming: modes, sending lines and frames, pending requests and the window side.
#include "telephony/net/VaneFraming.h"

#include <chrono>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <new>
#include <thread>
#include <utility>

#include "telephony/net/VaneAsyncRequest.h"
#include "telephony/net/VaneCallParams.h"
#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneMessageOut.h"
#include "telephony/net/VaneWndData.h"

VaneFraming::VaneFraming() = default;

// Requests and queued entries are swapped out under their locks and released after the locks are
// dropped. This keeps Release from running while a lock is held.
VaneFraming::~VaneFraming()
{
    std::list<VaneAsyncRequest*> requests;
    {
        std::lock_guard lock(m_requestLock);
        requests.swap(m_requests);
    }
    for (VaneAsyncRequest* r : requests)
        Release(r);
    m_wnd.Destroy();
    std::deque<VaneWndData*> queued;
    {
        std::lock_guard lock(m_windowQueueLock);
        queued.swap(m_windowQueue);
    }
    // Entries are disowned before delete, the same step DrainWindowQueue takes when a callback has
    // destroyed the framing.
    for (VaneWndData* d : queued) {
        d->Disown();
        delete d;
    }
}

int32_t VaneFraming::Reserved() { return 0; }
void VaneFraming::OnNotify(uint32_t, VaneCallParams*) {}
void VaneFraming::OnRequest(uint32_t, VaneCallParams*, VaneCallParams*) {}
int32_t VaneFraming::OnUserCall(intptr_t, intptr_t, intptr_t) { return 0; }
void VaneFraming::OnTextLine(const char*, uint32_t) {}
// Returns 0 by default, so no line is consumed and every line reaches the window queue.
int32_t VaneFraming::FilterTextLine(const char*, uint32_t) { return 0; }
void VaneFraming::OnWindowTextLine(const char*, uint32_t) {}
void VaneFraming::OnWindowConnected() {}
void VaneFraming::OnWindowDisconnected(uint64_t) {}
void VaneFraming::OnChecksumError() {}

void VaneFraming::OnConnected()
{
    if (m_bWindowMode)
        PostConnectionChange(VaneWnd::kConnected, 0);
}

namespace {
// The connection whose end OnDisconnectedFrom is reporting on this thread, so
// that the base OnDisconnected, called from a derived one, handles that one.
thread_local struct {
    // Thread-local, so connections ending at the same time on other threads do not see each
    // other's entry.
    VaneFraming* framing = nullptr;
    VaneCon* con = nullptr;
} t_ending;
} // namespace

void VaneFraming::OnDisconnected()
{
    // Reached from inside OnDisconnectedFrom. Clearing t_ending tells it that the handling ran
    // here, so the connection is lost only once.
    if (t_ending.framing == this) {
        VaneCon* con = t_ending.con;
        t_ending = {};
        if (DetachCon(con))
            ConnectionLost(con->Serial());
        return;
    }
    // Called from outside a connection's end: the attached connection goes.
    VaneCon* con = GetSafeVaneCon();
    const bool detached = con && DetachCon(con);
    // Serial 0 is reported when no connection could be detached.
    ConnectionLost(detached ? con->Serial() : 0);
    if (con)
        Release(con);
}

// Only the end of the attached connection is a loss; pending requests wait on
// that one alone. The hook runs once for it, and the framing's own handling
// runs once, whether or not a derived OnDisconnected calls the base.
void VaneFraming::OnDisconnectedFrom(VaneCon* con)
{
    VaneCon* attached = GetSafeVaneCon();
    // Only the pointer is compared, so the added reference is dropped at once.
    if (attached)
        Release(attached);
    if (!con || attached != con)
        return;
    // Set before the virtual call. When a derived OnDisconnected skips the base, t_ending is still
    // set afterwards and the handling runs below instead.
    t_ending = {this, con};
    OnDisconnected();
    if (t_ending.framing == this) {
        t_ending = {};
        if (DetachCon(con))
            ConnectionLost(con->Serial());
    }
}

void VaneFraming::ConnectionLost(uint64_t connection)
{
    DropUnfinished(); // half a message of a connection that has gone is kept for nobody
    WakeRequests();
    if (m_bWindowMode)
        PostConnectionChange(VaneWnd::kDisconnected, connection);
}

void VaneFraming::PostConnectionChange(int wParam, uint64_t connection)
{
    if (auto* data = new (std::nothrow) VaneWndData(this, wParam, connection))
        QueueForWindow(data);
}

uint64_t VaneFraming::ReceiveBacklog()
{
    return m_windowBytes;
}

uint64_t VaneFraming::CarriedBytes()
{
    return m_windowBytes;
}

uint64_t VaneFraming::UnfinishedBytes()
{
    std::lock_guard lock(m_receiveLock);
    // Capacity, not size, counts what the buffers still hold in memory. DropUnfinished frees it by
    // swapping.
    return m_textBuffer.capacity() + m_binaryBuffer.capacity();
}

bool VaneFraming::AwaitsReply()
{
    std::lock_guard lock(m_requestLock);
    // A request that was aborted but never completed no longer counts as waiting.
    for (VaneAsyncRequest* r : m_requests)
        if (!r->IsCompleted() && !r->IsAborted())
            return true;
    return false;
}

void VaneFraming::OnHoldLimit()
{
    std::lock_guard lock(m_requestLock);
    for (VaneAsyncRequest* r : m_requests)
        if (!r->IsCompleted())
            r->Abort();
}

void VaneFraming::OnAttached(VaneCon*)
{
    DropUnfinished();
    std::lock_guard lock(m_receiveLock);
    // Each connection starts in the owner's mode, undoing any switch made while receiving from the
    // previous one.
    m_lMode = m_lOwnerMode;
}

void VaneFraming::OnResetForRoom()
{
    DropQueuedLines();
    DropUnfinished();
}

// The lines the reset connection left for the window thread go with it:
// those behind the last connection change (an earlier connection's lines
// and the changes themselves keep their place).
void VaneFraming::DropQueuedLines()
{
    std::deque<VaneWndData*> dropped;
    {
        std::lock_guard lock(m_windowQueueLock);
        auto from = m_windowQueue.end();
        // Walks back over trailing lines (change 0) up to the newest connection change. For the
        // queue [line A, 5001, line B, line C], only B and C are dropped.
        while (from != m_windowQueue.begin() && (*std::prev(from))->change == 0)
            --from;
        dropped.assign(from, m_windowQueue.end());
        m_windowQueue.erase(from, m_windowQueue.end());
    }
    for (VaneWndData* data : dropped) {
        m_windowBytes -= VaneWndData::Cost(data->length);
        delete data;
    }
}

void VaneFraming::DropUnfinished()
{
    std::lock_guard lock(m_receiveLock);
    // Swapping with an empty string releases the capacity, which clear would keep.
    std::string().swap(m_textBuffer);
    std::string().swap(m_binaryBuffer);
    m_bDiscardLine = false;
    m_recordSkip = 0;
}

void VaneFraming::SetMode(int mode)
{
    std::lock_guard lock(m_receiveLock);
    SetModeLocked(mode);
    // An unknown mode leaves m_lMode as it was, so m_lOwnerMode also stays unchanged.
    m_lOwnerMode = m_lMode;
}

void VaneFraming::SetModeLocked(int mode)
{
    // Only the buffer of the mode being entered is reset; the other one keeps its content.
    switch (mode) {
    case ModeBinary:
    case ModeRecords:
        m_binaryBuffer.clear();
        m_recordSkip = 0;
        break;
    case ModeText:
    case ModeIgnored:
        m_textBuffer.clear();
        m_bDiscardLine = false;
        break;
    default:
        return;
    }
    m_lMode = mode;
}

int VaneFraming::GetMode()
{
    return m_lMode;
}

int VaneFraming::SetWindowMode()
{
    m_bWindowMode = true;
    if (m_wnd.IsCreated())
        return 0;
    return m_wnd.Create(this);
}

int32_t VaneFraming::SendLine(const char* text, int wait)
{
    // The text must be NUL-terminated. The terminator itself is not sent.
    return SendBytes(text, static_cast<uint32_t>(std::strlen(text)), wait, kSendLineWaitMs);
}

int32_t VaneFraming::DataSendToThread(const char* bytes, uint32_t length, int wait)
{
    return SendBytes(bytes, length, wait, kDataSendWaitMs);
}

int32_t VaneFraming::SendBytes(const char* bytes, uint32_t length, int wait, uint32_t waitMs)
{
    VaneCon* con = GetSafeVaneCon();
    if (!con)
        return -1;
    auto* message = new (std::nothrow) VaneMessageOut;
    if (!message || message->SetData(bytes, length) != 0) {
        if (message)
            Release(message);
        Release(con);
        return -1;
    }
    // The extra reference keeps m_lResult readable after the sender thread has finished with the
    // message.
    AddRef(message);
    int32_t result = 0;
    // Each failure adds 1, so the result runs from 0 to 2. A timed-out wait counts as a failure
    // even though the message may still go out.
    if (con->SendMsg(message) != 0)
        result += 1;
    else if (wait && !message->m_evCompleted.Wait(waitMs))
        result += 1;
    if (message->m_lResult != 0)
        result += 1;
    Release(message);
    Release(con);
    return result;
}

int32_t VaneFraming::DataSend(const VaneFrameHeader& header, const VaneCallParams* params, int wait)
{
    std::string frame;
    if (!VaneFrameCodec::Build(header, params, frame))
        return -1;
    return DataSendToThread(frame.data(), static_cast<uint32_t>(frame.size()), wait);
}

int32_t VaneFraming::SendNotify(uint32_t code, const VaneCallParams* params, int wait)
{
    // The sequence is shared by notifies and requests, so each frame gets a number distinct from
    // the others until the counter wraps.
    const VaneFrameHeader header{0, VaneFrameCodec::kKindNotify, m_dwSequence++, code};
    return DataSend(header, params, wait);
}

int32_t VaneFraming::SendRequest(uint32_t code, const VaneCallParams* params, VaneCallParams* reply)
{
    const VaneFrameHeader header{0, VaneFrameCodec::kKindRequest, m_dwSequence++, code};
    auto* request = new (std::nothrow) VaneAsyncRequest(header.sequence, reply);
    if (!request)
        return -1;
    AddRef(request); // ours, beside the list's
    // The request is listed before the frame is sent, so a reply that arrives quickly can still
    // find it.
    AddRequest(request);
    int32_t result = DataSend(header, params, 1);
    // An abort counts as failure even when the wait itself returned true.
    if (result == 0 && (!request->Wait(m_dwRequestTimeout) || request->IsAborted()))
        result = -1;
    RemoveRequest(request);
    Release(request);
    return result;
}

void VaneFraming::AddRequest(VaneAsyncRequest* request)
{
    {
        std::lock_guard lock(m_requestLock);
        m_requests.push_back(request);
    }
    // A connection that stopped reading reads on until the reply has come.
    if (VaneCon* con = GetSafeVaneCon()) {
        con->ResumeReading();
        Release(con);
    }
}

void VaneFraming::RemoveRequest(VaneAsyncRequest* request)
{
    bool found = false;
    {
        std::lock_guard lock(m_requestLock);
        for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
            if (*it == request) {
                m_requests.erase(it);
                found = true;
                break;
            }
        }
    }
    // Only a request still in the list gives up the list's reference, so removing it twice
    // releases only once.
    if (found)
        Release(request);
}

VaneAsyncRequest* VaneFraming::FindRequest(uint32_t sequence)
{
    std::lock_guard lock(m_requestLock);
    for (VaneAsyncRequest* r : m_requests) {
        if (r->m_dwSequence == sequence) {
            AddRef(r);
            return r;
        }
    }
    return nullptr;
}

void VaneFraming::WakeRequests()
{
    std::lock_guard lock(m_requestLock);
    // Unlike OnHoldLimit, every listed request is aborted, completed ones included.
    for (VaneAsyncRequest* r : m_requests)
        r->Abort();
}

size_t VaneFraming::PendingRequestCount()
{
    std::lock_guard lock(m_requestLock);
    return m_requests.size();
}

void VaneFraming::CloseWindowQueue()
{
    std::deque<VaneWndData*> queued;
    {
        std::lock_guard lock(m_windowQueueLock);
        // The flag stays set, so every later QueueForWindow deletes its entry instead of queueing
        // it.
        m_bQueueClosed = true;
        queued.swap(m_windowQueue);
    }
    for (VaneWndData* data : queued) {
        m_windowBytes -= VaneWndData::Cost(data->length);
        delete data;
    }
}

void VaneFraming::QueueForWindow(VaneWndData* data)
{
    std::unique_lock lock(m_windowQueueLock);
    if (m_bQueueClosed) {
        lock.unlock();
        delete data;
        return;
    }
    // The cost is added before the push, matching the decrements in DrainWindowQueue,
    // DropQueuedLines and CloseWindowQueue. m_bTrimDue stays set until a drain finds the queue
    // empty.
    const uint64_t held = m_windowBytes += VaneWndData::Cost(data->length);
    m_bTrimDue = m_bTrimDue || held >= kTrimAbove;
    m_windowQueue.push_back(data);
    // Posted under the lock: the drain that finds the queue empty clears the
    // flag under it, so no entry is left without a drain to come.
    if (!m_bDrainPosted)
        m_bDrainPosted = m_wnd.Post(data->change ? data->change : VaneWnd::kTextLine);
}

VaneWndData* VaneFraming::TakeWindowData()
{
    bool trim = false;
    {
        std::lock_guard lock(m_windowQueueLock);
        if (!m_windowQueue.empty()) {
            VaneWndData* data = m_windowQueue.front();
            m_windowQueue.pop_front();
            return data;
        }
        // The flag is cleared only with the queue seen empty under the lock, so the next
        // QueueForWindow posts a new drain.
        m_bDrainPosted = false;
        trim = std::exchange(m_bTrimDue, false);
    }
    // The lines were many small blocks, freed in the middle of the heap: the
    // allocator keeps their pages unless told to give them back.
    if (trim)
        malloc_trim(0);
    return nullptr;
}

bool VaneFraming::DrainLater()
{
    std::lock_guard lock(m_windowQueueLock);
    if (m_windowQueue.empty())
        return false;
    // If the post fails, the flag stays false and the next QueueForWindow tries again.
    m_bDrainPosted = m_wnd.Post(VaneWnd::kTextLine);
    return true;
}

// Entries in their order, for one slice of time; the rest after the
// thread's other events.
void VaneFraming::DrainWindowQueue(VaneWndLink* link)
{
    // Reading resumes only when the backlog crosses from at or above half of kReceiveBacklog to
    // below it. With a half of 100, draining an entry of cost 30 from 120 resumes reading, while
    // draining from 90 does not.
    constexpr uint64_t kResumeBelow = VaneCon::kReceiveBacklog / 2;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainSliceMs);
    while (VaneWndData* data = TakeWindowData()) {
        if (data->change == VaneWnd::kConnected)
            OnWindowConnected();
        else if (data->change == VaneWnd::kDisconnected)
            OnWindowDisconnected(data->connection);
        else
            data->framing->OnWindowTextLine(data->text.get(), data->length);
        // The callback may have destroyed this framing, so after this check no member is touched.
        if (!VaneWnd::Owns(link, this)) {
            data->Disown(); // destroyed by the callback: touch nothing more
            delete data;
            return;
        }
        const uint64_t cost = VaneWndData::Cost(data->length);
        delete data;
        const uint64_t before = m_windowBytes.fetch_sub(cost);
        if (before >= kResumeBelow && before - cost < kResumeBelow) {
            if (VaneCon* con = GetSafeVaneCon()) {
                con->ResumeReading();
                Release(con);
            }
        }
        // When DrainLater finds the queue empty, the loop goes on, and TakeWindowData then ends it
        // and clears the pending flag.
        if (std::chrono::steady_clock::now() >= end && DrainLater())
            return;
    }
}

void VaneFraming::HandleWindowMessage(int wParam, uint64_t, VaneWndLink* link)
{
    // Other messages, and the value argument, are ignored.
    switch (wParam) {
    case VaneWnd::kTextLine:
    case VaneWnd::kConnected:
    case VaneWnd::kDisconnected:
        DrainWindowQueue(link);
        break;
    default:
        break;
    }
}
