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

VaneSocketServer::Holder VaneSocketServer::LargestHolder(const std::vector<Socket*>& open,
                                                         const std::vector<Socket*>& reset)
{
    Holder largest;
    for (Socket* socket : open) {
        if (std::find(reset.begin(), reset.end(), socket) != reset.end())
            continue;
        Holder h{socket, socket->ReadBufferSize(), 0, uint64_t(std::max<int64_t>(socket->QueuedCharge(), 0)),
                 socket->OldestQueuedMs()};
        EUnknown* user = socket->GetUserPtr();
        if (auto* con = dynamic_cast<VaneSocketServerCon*>(user))
            h.unhandled = con->Backlog();
        if (user)
            Release(user);
        if (h.Total() > 0 && (!largest.socket || h.Before(largest)))
            largest = h;
    }
    return largest;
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

void VaneSocketServer::KeepHeldBytesBounded()
{
    if (HeldBytes() <= HeldLimit())
        return;
    std::unique_lock making(m_resetLock, std::try_to_lock);
    if (!making.owns_lock() || HeldBytes() <= HeldLimit())
        return; // another thread makes room
    const std::vector<Socket*> open = OpenSockets();
    std::vector<Socket*> reset;
    // What came meanwhile left the room to this one: reset until the sum is
    // under the limit. A reset frees its buffers as it closes, but its
    // messages in the pool only once a worker has let them go.
    int64_t freedLater = 0;
    while (HeldBytes() - freedLater > HeldLimit()) {
        const Holder victim = LargestHolder(open, reset);
        if (!victim.socket)
            break;
        LogReset(victim);
        victim.socket->AbortiveClose();
        freedLater += int64_t(victim.unhandled);
        reset.push_back(victim.socket);
    }
    for (Socket* socket : open)
        Release(socket);
}
