// VaneNotify: the base of every object a connection talks to; holds the attached connection.
#pragma once

#include <cstdint>
#include <mutex>

#include "telephony/net/EUnknown.h"

class VaneCon;
class VaneCallParams;

// Callbacks in slot order. A connection calls OnReceive on its receiver
// thread and OnConnected/OnDisconnected on its sender thread; none of the
// connection's locks is held during a callback.
class VaneNotify : public EUnknown {
public:
    VaneNotify() = default;
    // Does not release a connection that is still attached: owners detach first.
    ~VaneNotify() override;

    virtual void OnReceive(const char* bytes, uint32_t length);
    virtual void OnBinaryMessage(const char* bytes, uint32_t length);
    virtual int32_t Reserved();
    virtual void OnConnected();
    virtual void OnNotify(uint32_t code, VaneCallParams* params);
    virtual void OnRequest(uint32_t code, VaneCallParams* params, VaneCallParams* reply);
    virtual int32_t OnUserCall(intptr_t a, intptr_t b, intptr_t c);
    virtual void OnDisconnected();
    // What a connection calls at its end. One notify object may serve several
    // connections in turn; this one names the connection that ended. By
    // default OnDisconnected.
    virtual void OnDisconnectedFrom(VaneCon* con);
    // Bytes received and kept for handling later (0 by default); they count
    // towards the connection's receive backlog (VaneCon::kReceiveBacklog).
    virtual uint64_t ReceiveBacklog();
    // Bytes kept of a message not complete yet (0 by default); a served
    // connection charges them to its manager's total.
    virtual uint64_t UnfinishedBytes();
    // Of the receive backlog, what the notify object charges to the served
    // total itself, for as long as it keeps it (0 by default); a served
    // connection charges the rest of ReceiveBacklog.
    virtual uint64_t CarriedBytes();
    // True while a request waits for its reply on the connection (false by
    // default): the connection then reads on past its usual bound, up to
    // VaneCon::kHoldLimit.
    virtual bool AwaitsReply();
    // The connection holds kHoldLimit bytes unhandled while a request waits,
    // and reads no more: the waiting requests end now, without their reply
    // (does nothing by default). Any thread.
    virtual void OnHoldLimit();
    // SetCon attached con, before con delivers anything (does nothing by default).
    virtual void OnAttached(VaneCon* con);
    // The connection was reset to make room: a notify that keeps a half
    // message for it lets it go now, not once its threads have ended (the
    // default keeps none). Any thread that holds none of the connection's locks.
    virtual void OnResetForRoom();

    // Releases the attached connection and attaches con (adding a reference), or none.
    void SetCon(VaneCon* con);
    // Detaches con only when it is the attached one; true when it was.
    bool DetachCon(VaneCon* con);
    // The attached connection with an added reference for the caller, or none.
    VaneCon* GetSafeVaneCon();
    bool IsMessageBasedCon();

    void* m_pContext = nullptr;
    char m_szPeerName[512] = {};
    int32_t m_lPeerPort = 0;

private:
    std::mutex m_lock;
    VaneCon* m_pCon = nullptr;
};
