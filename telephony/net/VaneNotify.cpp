// VaneNotify: default callbacks and the attached connection.
#include "telephony/net/VaneNotify.h"

#include "telephony/net/VaneCon.h"

VaneNotify::~VaneNotify() = default;

// Each default callback does nothing and answers zero or false, so a subclass overrides only the
// callbacks it needs.
void VaneNotify::OnReceive(const char*, uint32_t) {}
void VaneNotify::OnBinaryMessage(const char*, uint32_t) {}
int32_t VaneNotify::Reserved() { return 0; }
void VaneNotify::OnConnected() {}
void VaneNotify::OnNotify(uint32_t, VaneCallParams*) {}
void VaneNotify::OnRequest(uint32_t, VaneCallParams*, VaneCallParams*) {}
int32_t VaneNotify::OnUserCall(intptr_t, intptr_t, intptr_t) { return 0; }
void VaneNotify::OnDisconnected() {}
// Because this forwards to OnDisconnected, a subclass that overrides only OnDisconnected still
// hears of the end. An override of OnDisconnectedFrom replaces that call.
void VaneNotify::OnDisconnectedFrom(VaneCon*) { OnDisconnected(); }
uint64_t VaneNotify::ReceiveBacklog() { return 0; }
uint64_t VaneNotify::UnfinishedBytes() { return 0; }
uint64_t VaneNotify::CarriedBytes() { return 0; }
bool VaneNotify::AwaitsReply() { return false; }
void VaneNotify::OnHoldLimit() {}
void VaneNotify::OnAttached(VaneCon*) {}
void VaneNotify::OnResetForRoom() {}

void VaneNotify::SetCon(VaneCon* con)
{
    VaneCon* old;
    {
        // The new reference is added under the same lock that GetSafeVaneCon takes, so that method
        // never answers con before con has its reference.
        std::lock_guard lock(m_lock);
        old = m_pCon;
        m_pCon = con;
        if (con)
            AddRef(con);
    }
    // Released outside the lock: this may be the connection's last reference.
    if (old)
        Release(old);
    // OnAttached runs after m_lock is released, so an override may call GetSafeVaneCon or SetCon
    // without blocking on the non-recursive mutex.
    if (con)
        OnAttached(con);
}

bool VaneNotify::DetachCon(VaneCon* con)
{
    {
        std::lock_guard lock(m_lock);
        // A connection that SetCon has already replaced answers false and is not released here,
        // because SetCon released it.
        if (!con || m_pCon != con)
            return false;
        m_pCon = nullptr;
    }
    Release(con);
    return true;
}

VaneCon* VaneNotify::GetSafeVaneCon()
{
    std::lock_guard lock(m_lock);
    if (m_pCon)
        AddRef(m_pCon);
    return m_pCon;
}

bool VaneNotify::IsMessageBasedCon()
{
    // The lock keeps m_pCon from being replaced and released between the null test and the
    // IsMessageBased call.
    std::lock_guard lock(m_lock);
    return m_pCon && m_pCon->IsMessageBased();
}
