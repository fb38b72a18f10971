// VaneSocketServer: keeping what the connections hold within the held total.
#include "telephony/net/VaneSocketServer.h"

#include <algorithm>

#include "telephony/net/Vane.h"
#include "telephony/net/VaneSocketServerCon.h"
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
            h.unhandled = con->Backlog();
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
// A thread that finds another making room leaves it to that one, which
// looks again once it has let go of the lock.
void VaneSocketServer::KeepHeldBytesBounded()
{
    while (HeldBytes() > HeldLimit()) {
        std::unique_lock making(m_resetLock, std::try_to_lock);
        if (!making.owns_lock() || !ResetRound())
            return;
    }
}

bool VaneSocketServer::ResetRound()
{
    const std::vector<Socket*> open = OpenSockets();
    std::vector<Holder> holders = Holders(open);
    const bool any = !holders.empty();
    const auto after = [](const Holder& a, const Holder& b) { return b.Before(a); };
    std::make_heap(holders.begin(), holders.end(), after);
    // A reset frees its buffers as it closes and its messages waiting in
    // the pool with it; one a worker handles now goes once handled.
    int64_t freedLater = 0;
    while (!holders.empty() && HeldBytes() - freedLater > HeldLimit()) {
        std::pop_heap(holders.begin(), holders.end(), after);
        const Holder victim = holders.back();
        holders.pop_back();
        LogReset(victim);
        victim.socket->AbortiveClose();
        freedLater += std::max<int64_t>(int64_t(victim.unhandled) - int64_t(DropUnhandled(victim.socket)), 0);
    }
    for (Socket* socket : open)
        Release(socket);
    return any && HeldBytes() - freedLater > HeldLimit(); // what came meanwhile needs another look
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
