// VaneSocketServer: keeping what the connections hold within the held total.
#include "telephony/net/VaneSocketServer.h"

#include <algorithm>

#include "telephony/net/Vane.h"
#include "telephony/net/VaneSocketServerCon.h"
#include "telephony/net/VaneSteadyMs.h"
#include "telephony/net/VaneThreadPool.h"

struct VaneSocketServer::Holder {
    Socket* socket = nullptr;
    uint64_t unfinished = 0, unhandled = 0, unsent = 0;
    int64_t oldestUnsentMs = 0;
    uint64_t Total() const { return unfinished + unhandled + unsent; }
    // More to free, or as much with its oldest unsent byte waiting longer.
    bool Before(const Holder& other) const
    {
        if (Total() != other.Total())
            return Total() > other.Total();
        const auto waiting = [](int64_t ms) { return ms ? ms : INT64_MAX; };
        return waiting(oldestUnsentMs) < waiting(other.oldestUnsentMs);
    }
};

std::vector<VaneSocketServer::Holder> VaneSocketServer::Holders(const std::vector<Socket*>& open)
{
    std::vector<Holder> holders;
    for (Socket* socket : open) {
        Holder h{socket, socket->ReadBufferSize(), 0, uint64_t(std::max<int64_t>(socket->QueuedCharge(), 0)),
                 socket->OldestQueuedMs()};
        EUnknown* user = socket->GetUserPtr();
        if (auto* con = dynamic_cast<VaneSocketServerCon*>(user))
            h.unhandled = con->Backlog() + uint64_t(con->CarriedByNotify());
        if (user)
            Release(user);
        if (h.Total() > 0)
            holders.push_back(h);
    }
    return holders;
}

void VaneSocketServer::LogReset(const Holder& victim)
{
    VaneThreadPool* pool = Pool();
    if (!pool || !pool->GetOwner())
        return;
    std::string peer = "?";
    EUnknown* user = victim.socket->GetUserPtr();
    if (auto* con = dynamic_cast<VaneSocketServerCon*>(user))
        peer = std::string(con->PeerName()) + ":" + std::to_string(con->PeerPort());
    if (user)
        Release(user);
    const uint64_t most = std::max({victim.unfinished, victim.unhandled, victim.unsent});
    const char* what = most == victim.unfinished ? "of an unfinished message"
        : most == victim.unhandled               ? "of unhandled messages"
                                                 : "of unsent messages";
    pool->GetOwner()->LogTrace("VaneSocketServer",
                               "Connection %s reset: the connections hold %lld bytes, more than %lld; it held "
                               "%llu bytes %s",
                               peer.c_str(), static_cast<long long>(HeldBytes()),
                               static_cast<long long>(HeldLimit()), static_cast<unsigned long long>(victim.Total()),
                               what);
}

// One look at every connection per round of resets: with thousands of
// them a look per reset would keep the I/O threads from reading meanwhile.
// A thread that finds another making room leaves it to that one. A round
// that could not get under is not repeated at every read: only once the
// held bytes have grown by kLookAgainAfter, or have been under the limit,
// or kLookAgainMs have passed.
void VaneSocketServer::KeepHeldBytesBounded()
{
    MakeRoom(0);
}

// A new connection gets room as the listening thread's do: by resets when
// they free enough, otherwise it waits until the held bytes go down.
bool VaneSocketServer::MakeRoomFor(int64_t bytes)
{
    MakeRoom(bytes);
    return HeldBytes() + bytes <= HeldLimit();
}

void VaneSocketServer::MakeRoom(int64_t need)
{
    if (Excess() + need <= 0) {
        if (m_futileAt.load())
            m_futileAt = 0;
        return;
    }
    const int64_t futile = m_futileAt.load();
    if (futile && HeldBytes() < futile + kLookAgainAfter && VaneSteadyMs() < m_futileMs.load() + kLookAgainMs)
        return;
    std::unique_lock making(m_resetLock, std::try_to_lock);
    if (making.owns_lock())
        ResetRound(need);
}

// A reset frees what its connection holds, its buffers as it closes and its
// messages waiting in the pool with it (one a worker handles now goes once
// handled), and its socket once the pool has got to it. What else is held,
// by connections that wait for the pool or by the pool's work, no reset
// frees: when resetting every holder would not get under the limit, nobody
// is reset, and new connections wait for room until the pool has caught up.
void VaneSocketServer::ResetRound(int64_t need)
{
    const std::vector<Socket*> open = OpenSockets();
    std::vector<Holder> holders = Holders(open);
    int64_t freeable = 0;
    for (const Holder& h : holders)
        freeable += int64_t(h.Total()) + kSocketCost;
    int64_t freedLater = 0;
    if (Excess() + need - freeable <= 0) {
        const auto after = [](const Holder& a, const Holder& b) { return b.Before(a); };
        std::make_heap(holders.begin(), holders.end(), after);
        while (!holders.empty() && Excess() + need - freedLater > 0) {
            std::pop_heap(holders.begin(), holders.end(), after);
            const Holder victim = holders.back();
            holders.pop_back();
            LogReset(victim);
            ForRoom(victim.socket);
            victim.socket->AbortiveClose();
            freedLater +=
                std::max<int64_t>(int64_t(victim.unhandled) - int64_t(DropUnhandled(victim.socket)), 0);
        }
    }
    m_futileMs = VaneSteadyMs();
    m_futileAt = Excess() + need - freedLater > 0 ? std::max<int64_t>(HeldBytes(), 1) : 0;
    for (Socket* socket : open)
        Release(socket);
}

// What its notify object keeps for the window thread goes once the pool has
// got to its end: counted as freed later, as its messages in the pool.
void VaneSocketServer::ForRoom(Socket* socket)
{
    EUnknown* user = socket->GetUserPtr();
    if (auto* con = dynamic_cast<VaneSocketServerCon*>(user))
        con->MarkResetForRoom();
    if (user)
        Release(user);
}

uint64_t VaneSocketServer::DropUnhandled(Socket* socket)
{
    VaneThreadPool* pool = Pool();
    const uint64_t cost = pool ? pool->DropMessages(socket) : 0;
    EUnknown* user = socket->GetUserPtr();
    if (auto* con = dynamic_cast<VaneSocketServerCon*>(user); con && cost)
        con->Handled(cost);
    if (user)
        Release(user);
    return cost;
}
