// Vane: keeping the listening thread's connections within the served total.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "telephony/net/Vane.h"
#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneHeldBytes.h"

namespace {

struct Holder {
    VaneCon* con;
    int64_t held;
    int64_t oldestUnsentMs;
    // More to free, or as much with its oldest unsent byte waiting longer.
    bool Before(const Holder& other) const
    {
        if (held != other.held)
            return held > other.held;
        const auto waiting = [](int64_t ms) { return ms ? ms : INT64_MAX; };
        return waiting(oldestUnsentMs) < waiting(other.oldestUnsentMs);
    }
};

} // namespace

// One look at every connection per round of resets. A reset connection
// lets go of its queues and half message at once; its read buffer, its
// threads and a message half sent stay charged until the threads have
// ended. Resets count them freed already, so that no more connections go
// than the room needs; a new connection waits until they are.
bool Vane::KeepServedBytesBounded(int64_t need)
{
    const auto roomy = [&](int64_t freedLater) {
        return m_pServed->Held() - freedLater + need <= m_pServed->Limit();
    };
    if (roomy(0))
        return true;
    std::unique_lock making(m_roomLock, std::try_to_lock);
    if (!making.owns_lock())
        return false; // another thread makes room
    std::vector<VaneCon*> served;
    {
        std::lock_guard lock(m_runLock);
        for (VaneCon* c : m_running) {
            if (c->IsServed() && AddRefIfAlive(c))
                served.push_back(c);
        }
    }
    int64_t freedLater = 0;
    std::vector<Holder> holders;
    for (VaneCon* c : served) {
        const int64_t held = c->HeldBytes() + c->CarriedByNotify();
        if (c->IsEnding())
            freedLater += held;
        else if (held > VaneCon::kServedBase)
            holders.push_back({c, held, c->OldestUnsentMs()});
    }
    const auto after = [](const Holder& a, const Holder& b) { return b.Before(a); };
    std::make_heap(holders.begin(), holders.end(), after);
    while (!holders.empty() && !roomy(freedLater)) {
        std::pop_heap(holders.begin(), holders.end(), after);
        const Holder victim = holders.back();
        holders.pop_back();
        const std::string peer = std::string(victim.con->PeerName()) + ":" + std::to_string(victim.con->PeerPort());
        LogTrace("VaneListen",
                 "Connection %s reset: the connections hold %lld bytes, more than %lld; it held %lld bytes",
                 peer.c_str(), static_cast<long long>(m_pServed->Held()),
                 static_cast<long long>(m_pServed->Limit()), static_cast<long long>(victim.held));
        victim.con->ResetForRoom();
        victim.con->LetGoOfUnfinished();
        freedLater += victim.con->HeldBytes();
    }
    for (VaneCon* c : served)
        Release(c);
    return roomy(0);
}
