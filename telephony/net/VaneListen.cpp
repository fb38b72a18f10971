// VaneListen: set-up, accept loop and stop of the listening thread.
#include "telephony/net/VaneListen.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "telephony/net/Vane.h"
#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneHeldBytes.h"
#include "telephony/net/WinsockError.h"

namespace {
// How long the socket is left alone after accept ran out of descriptors.
constexpr int kStarvedPauseMs = 100;
// How long at most until room is looked for again: room also comes without
// a connection ending, when one has handled what it read.
constexpr int kRoomLookMs = 100;
// Room a new connection needs: what it holds from its start, and what it
// may read and keep before it is handled. Taking one per kServedBase of room
// would let a burst of new connections, each filling up at once, carry the
// total far past its limit before resets catch up.
constexpr int64_t kAcceptRoom = VaneCon::kServedBase + int64_t(VaneCon::kReceiveBacklog);
constexpr int kGiveBackLookMs = 1000;
} // namespace

VaneListen::~VaneListen()
{
    Stop();
}

int32_t VaneListen::SetAddress(int32_t port, const char* address)
{
    m_lPort = port;
    m_strAddress = address ? std::string(address).substr(0, 254) : std::string();
    return 1;
}

// Start and Stop hold one lock throughout: of two concurrent Starts the
// second finds the first's thread and answers as a second Start does.
int32_t VaneListen::Start()
{
    std::lock_guard lock(m_startLock);
    if (m_thread.joinable()) {
        if (m_bRunning.load()) {
            WSASetLastError(WSAEINVAL);
            return 0;
        }
        StopLocked(); // ended on the manager's shutdown: start afresh
    }
    m_lLastError = 0;
    m_evStart.Reset();
    m_evStop.Reset();
    m_bRunning = true;
    try {
        m_thread = std::thread(ThreadFunc, this);
    } catch (const std::system_error&) {
        m_bRunning = false;
        StopLocked();
        return 0;
    }
    m_evStart.Wait();
    if (const int32_t error = m_lLastError.load()) {
        StopLocked();
        WSASetLastError(error);
        return 0;
    }
    return 1;
}

// A thread that only ever waits in poll() ends on the stop event, so it is
// joined rather than killed.
int32_t VaneListen::Stop()
{
    std::lock_guard lock(m_startLock);
    return StopLocked();
}

int32_t VaneListen::StopLocked()
{
    if (m_thread.joinable()) {
        m_evStop.Set();
        m_thread.join();
    }
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
    return 1;
}

void VaneListen::ThreadFunc(VaneListen* listener)
{
    listener->Run();
    listener->m_bRunning = false;
}

void VaneListen::SetUpFailed(int32_t error)
{
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
    m_lLastError = error;
    m_evStart.Set();
}

void VaneListen::Run()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_lPort));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!m_strAddress.empty() && inet_pton(AF_INET, m_strAddress.c_str(), &address.sin_addr) != 1)
        return SetUpFailed(WSAEINVAL);
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0)
        return SetUpFailed(WinsockErrorFromErrno(errno));
    const int reuse = 1;
    setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_socket, SOMAXCONN) != 0)
        return SetUpFailed(WinsockErrorFromErrno(errno));
    socklen_t length = sizeof address;
    if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_lBoundPort = ntohs(address.sin_port);
    m_lLastError = 0;
    m_evStart.Set();

    ESocketEvent* events[3] = {m_pManager ? m_pManager->GetShutdownEvent() : nullptr, &m_evStop,
                               m_pManager ? m_pManager->ServedRoomEvent().get() : nullptr};
    Taken last = Taken::Yes;
    for (;;) {
        // While the queued connection cannot be taken it stays readable:
        // leave the socket alone instead of waking for it again and again,
        // until descriptors may be free or a connection has ended.
        short revents = 0;
        int which;
        if (last == Taken::NoDescriptors)
            which = WaitForAny(events, 2, -1, 0, kStarvedPauseMs, &revents);
        else if (last == Taken::NoRoom)
            which = WaitForAny(events, 3, -1, 0, kRoomLookMs, &revents);
        else // it looks now and then whether memory let go can go back to the system
            which = WaitForAny(events, 2, m_socket, POLLIN, kGiveBackLookMs, &revents);
        if (m_pManager)
            m_pManager->ServedBytes()->GiveBackIfDue();
        if (which == 0 || which == 1 || which == WAIT_FAILED_RESULT)
            break; // shutdown, stop or a failed wait
        if (last != Taken::Yes)
            last = Taken::Yes; // the pause is over: look at the socket again
        else if (which == 2 && (revents & POLLIN))
            last = AcceptOne();
    }
    close(m_socket);
    m_socket = -1;
}

VaneListen::Taken VaneListen::AcceptOne()
{
    // A new connection must not take the served total past its limit: it
    // waits in the system's queue until resets or ended connections make
    // room. A connection ending after this look wakes the wait for room.
    if (m_pManager) {
        m_pManager->ServedRoomEvent()->Reset();
        if (!m_pManager->KeepServedBytesBounded(kAcceptRoom))
            return Taken::NoRoom;
    }
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int s = accept4(m_socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (s < 0) { // any other single failed accept is ignored
        const bool starved = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
        return starved ? Taken::NoDescriptors : Taken::Yes;
    }
    if (!m_pManager || m_pManager->IsRejectingConnections()) {
        linger reset{1, 0};
        setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(s);
        return Taken::Yes;
    }
    const auto* b = reinterpret_cast<const uint8_t*>(&peer.sin_addr);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    HandOver(s, text, ntohs(peer.sin_port));
    return Taken::Yes;
}

// The connection lives through its threads; the listener keeps no reference.
void VaneListen::HandOver(int socket, const char* peer, int32_t port)
{
    VaneCon* con = m_pManager->CreateCon();
    if (!con) {
        close(socket);
        return;
    }
    con->SetManager(m_pManager);
    // Accept still touches the connection after its threads have taken the
    // creation reference, and a shutdown may end them at once: hold one.
    AddRef(con);
    if (con->Accept(socket, peer, port) != 0)
        Release(con); // the creation reference, which no thread took
    Release(con);
}
