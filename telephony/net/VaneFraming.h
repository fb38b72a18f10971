// VaneFraming: turns a connection's byte stream into text lines or binary frames and back.
//
// Text mode carries the CTI protocol, one CR LF terminated line per message, e.g.
//   <CTICMD REQUEST="LINEOPEN" LINEID="5" ID="0x00000003"/>\r\n
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <string>

#include "telephony/net/VaneFrameCodec.h"
#include "telephony/net/VaneNotify.h"
#include "telephony/net/VaneWnd.h"

class VaneAsyncRequest;
struct VaneWndData;
struct VaneWndLink;

// Derived classes (the CTI connection) override the hooks below; the
// threads they run on:
//   receiver thread, under the receive lock: OnReceive, FilterTextLine,
//     OnTextLine, OnBinaryMessage, OnNotify, OnRequest, OnChecksumError;
//   sender thread: OnConnected, OnDisconnected;
//   window thread (the thread that called SetWindowMode): OnWindowTextLine,
//     OnWindowConnected, OnWindowDisconnected, one at a time and in order.
// In window mode every line goes first through FilterTextLine (answer
// nonzero to consume it, e.g. a reply matched to a pending request), then
// is queued for the window thread, and so are the connection changes in
// their place between the lines (5001, 5002). One posted message drains the
// queue in order, for at most kDrainSliceMs at a time: what is left waits
// behind the thread's other events (its timers, input, paint) and a message
// posted anew. The end of the attached connection calls OnDisconnected once;
// the framing's part of it (also when a derived OnDisconnected does not call
// it) detaches that connection, aborts every pending request and queues the
// change with the connection's serial. The end of a connection no longer
// attached (one already let go, or replaced by a newer one) changes nothing.
//
// A pending request lifts the connection's usual receive bound up to its
// hard one (VaneCon::kHoldLimit), since its reply may stand behind the
// lines; at the hard bound reading stops and the request ends at once
// without its reply (OnHoldLimit). A reply that comes later finds no request
// with its number and goes on as any other line.
//
// Received text lines and binary frames longer than kMaxMessage are dropped
// with their buffer; a record announcing more is skipped by exactly its
// announced length, however many blocks that takes, and the records after it
// are read as usual. A framing must not be destroyed with `delete` from its
// own window callbacks while another thread can still reach it.
class VaneFraming : public VaneNotify {
public:
    enum Mode { ModeBinary = 0, ModeText = 1, ModeIgnored = 2, ModeRecords = 4 };
    static constexpr uint32_t kMaxMessage = 1024 * 1024;
    static constexpr uint32_t kSendLineWaitMs = 1000;
    static constexpr uint32_t kDataSendWaitMs = 5000;
    static constexpr uint32_t kDrainSliceMs = 50;
    // A queue that held this much gives its memory back once it is empty.
    static constexpr uint64_t kTrimAbove = 8 * 1024 * 1024;

    VaneFraming();
    ~VaneFraming() override;

    // VaneNotify
    void OnReceive(const char* bytes, uint32_t length) override;
    void OnBinaryMessage(const char* bytes, uint32_t length) override;
    int32_t Reserved() override;
    void OnConnected() override;
    void OnNotify(uint32_t code, VaneCallParams* params) override;
    void OnRequest(uint32_t code, VaneCallParams* params, VaneCallParams* reply) override;
    int32_t OnUserCall(intptr_t a, intptr_t b, intptr_t c) override;
    void OnDisconnected() override;
    void OnDisconnectedFrom(VaneCon* con) override;
    // The lines queued for the window thread, in bytes with their bookkeeping.
    uint64_t ReceiveBacklog() override;
    uint64_t UnfinishedBytes() override;
    // A served connection's lines queued for the window thread carry their
    // own charge, until the window thread has taken them or a reset for
    // room drops them.
    uint64_t CarriedBytes() override;
    // A request waits for its reply: neither answered nor ended yet.
    bool AwaitsReply() override;
    // Ends every request that waits for its reply, as a lost connection does.
    void OnHoldLimit() override;
    // A new connection starts clean: nothing of a line or frame that the
    // previous one cut off is glued to its first bytes, and it starts in the
    // mode last set with SetMode: a switch to binary frames on a block that
    // began with 0xEF lasts only as long as the connection that sent it.
    void OnAttached(VaneCon* con) override;
    // A connection reset for room: its half message and its lines still
    // queued for the window thread go now.
    void OnResetForRoom() override;

    // Hooks added by the framing, in slot order. The line is not NUL-terminated
    // in OnTextLine and FilterTextLine; in OnWindowTextLine it is.
    virtual void OnTextLine(const char* text, uint32_t length);
    virtual int32_t FilterTextLine(const char* text, uint32_t length);
    virtual void OnWindowTextLine(const char* text, uint32_t length);
    virtual void OnWindowConnected();
    // connection: the Serial of the connection that ended (0: not known).
    virtual void OnWindowDisconnected(uint64_t connection);
    virtual void OnChecksumError();

    void SetMode(int mode);
    int GetMode();
    // Creates the window on the calling thread; 0, or -1 when it cannot be made.
    int SetWindowMode();
    bool IsWindowMode() const { return m_bWindowMode; }

    // Results: 0 queued (and sent, when waited for), nonzero failure.
    int32_t SendLine(const char* text, int wait);
    int32_t DataSend(const VaneFrameHeader& header, const VaneCallParams* params, int wait);
    int32_t DataSendToThread(const char* bytes, uint32_t length, int wait);
    int32_t SendNotify(uint32_t code, const VaneCallParams* params, int wait);
    // 0 with the reply in *reply; -1 without reply in time or when the connection is lost.
    int32_t SendRequest(uint32_t code, const VaneCallParams* params, VaneCallParams* reply);

    // Pending requests. AddRequest takes over the caller's reference;
    // FindRequest answers one with an added reference.
    void AddRequest(VaneAsyncRequest* request);
    void RemoveRequest(VaneAsyncRequest* request);
    VaneAsyncRequest* FindRequest(uint32_t sequence);
    // Aborts every pending request (connection lost).
    void WakeRequests();
    size_t PendingRequestCount();

    // Window thread: one posted message (5000, 5001 or 5002: each drains the queue).
    void HandleWindowMessage(int wParam, uint64_t value, VaneWndLink* link);
    // The owner wants no more window events: queued lines are dropped with
    // their references and none are queued afterwards, since the window
    // thread's loop may never run again. The caller holds a reference.
    void CloseWindowQueue();

    uint32_t m_dwRequestTimeout = 20000;

private:
    void ReceiveText(const char* bytes, uint32_t length);
    void ReceiveBinary(const char* bytes, uint32_t length);
    void ReceiveRecords(const char* bytes, uint32_t length);
    void DecodeFrame(char* bytes, size_t length);
    void DeliverLine(const char* line, uint32_t length);
    int32_t SendBytes(const char* bytes, uint32_t length, int wait, uint32_t waitMs);
    // Appends a line or change and posts a drain unless one is pending.
    void QueueForWindow(VaneWndData* data);
    // The first entry, or none (and no drain pending any more).
    VaneWndData* TakeWindowData();
    // Posts the drain again when entries are left; false when none are.
    bool DrainLater();
    void DrainWindowQueue(VaneWndLink* link);
    // Queues 5001 or 5002 behind every line queued so far.
    void PostConnectionChange(int wParam, uint64_t connection);

    void SetModeLocked(int mode);
    void ConnectionLost(uint64_t connection);
    // Lets go of the half message kept for the connection.
    void DropUnfinished();
    void DropQueuedLines();

    std::atomic<int> m_lMode{ModeBinary};
    int m_lOwnerMode = ModeBinary; // what SetMode chose; under the receive lock
    std::atomic<bool> m_bWindowMode{false};
    std::string m_binaryBuffer;
    std::string m_textBuffer;
    bool m_bDiscardLine = false;
    uint64_t m_recordSkip = 0; // bytes of an oversized record still to come
    std::mutex m_receiveLock;
    std::atomic<uint32_t> m_dwSequence{0};
    std::mutex m_requestLock;
    std::list<VaneAsyncRequest*> m_requests;
    // One drain is posted while none is pending (or running on).
    std::mutex m_windowQueueLock;
    std::deque<VaneWndData*> m_windowQueue;
    bool m_bDrainPosted = false;
    bool m_bQueueClosed = false;
    bool m_bTrimDue = false; // the queue held much: give the memory back once empty
    std::atomic<uint64_t> m_windowBytes{0};
    VaneWnd m_wnd;
};
