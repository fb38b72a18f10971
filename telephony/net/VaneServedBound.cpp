// Vane: keeping the listening thread's connections within the served total.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "telephony/net/Vane.h"
#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneHeldBytes.h"

namespace {

// More to free, or as much with its oldest unsent byte waiting longer.
bool Before(VaneCon* a, int64_t heldA, VaneCon* b, int64_t heldB)
{
    if (heldA != heldB)
        return heldA > heldB;
    const auto waiting = [](int64_t ms) { return ms ? ms : INT64_MAX; };
    return waiting(a->OldestUnsentMs()) < waiting(b->OldestUnsentMs());
}

} // namespace

void Vane::KeepServedBytesBounded()
{
    if (!m_pServed->Over())
        return;
    std::unique_lock making(m_roomLock, std::try_to_lock);
    if (!making.owns_lock() || !m_pServed->Over())
        return; // another thread makes room
    std::vector<VaneCon*> served;
    {
        std::lock_guard lock(m_runLock);
        for (VaneCon* c : m_running) {
            if (c->IsServed() && AddRefIfAlive(c))
                served.push_back(c);
        }
    }
    // An ending connection lets go of what it holds once its threads have
    // ended: count it freed already.
    int64_t freedLater = 0;
    std::vector<VaneCon*> reset;
    for (VaneCon* c : served) {
        if (c->IsEnding()) {
            freedLater += c->HeldBytes();
            reset.push_back(c);
        }
    }
    while (m_pServed->Held() - freedLater > m_pServed->Limit()) {
        VaneCon* victim = nullptr;
        int64_t most = 0;
        for (VaneCon* c : served) {
            const int64_t held = c->HeldBytes();
            if (std::find(reset.begin(), reset.end(), c) == reset.end() && held > 0
                && (!victim || Before(c, held, victim, most))) {
                victim = c;
                most = held;
            }
        }
        if (!victim)
            break;
        const std::string peer = std::string(victim->PeerName()) + ":" + std::to_string(victim->PeerPort());
        LogTrace("VaneListen",
                 "Connection %s reset: the connections hold %lld bytes, more than %lld; it held %lld bytes",
                 peer.c_str(), static_cast<long long>(m_pServed->Held()),
                 static_cast<long long>(m_pServed->Limit()), static_cast<long long>(most));
        victim->ResetForRoom();
        freedLater += most;
        reset.push_back(victim);
    }
    for (VaneCon* c : served)
        Release(c);
}
