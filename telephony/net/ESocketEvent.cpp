// ESocketEvent and WaitForAny on eventfd and poll().
#include "telephony/net/ESocketEvent.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

ESocketEvent::ESocketEvent(Made made)
{
    // AtOnce makes the eventfd now; OnFirstUse leaves m_fd at -1 until Fd() is first called.
    if (made == Made::AtOnce)
        Fd();
}

ESocketEvent::~ESocketEvent()
{
    const int fd = m_fd.load();
    if (fd >= 0)
        close(fd);
}

// Two threads may come first at once: one descriptor wins, the other goes.
int ESocketEvent::Fd() const
{
    int fd = m_fd.load(std::memory_order_acquire);
    if (fd >= 0)
        return fd;
    // The descriptor is nonblocking, so Reset on an unset event returns at once instead of
    // blocking in read().
    const int made = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (made < 0)
        return -1;
    if (m_fd.compare_exchange_strong(fd, made, std::memory_order_acq_rel))
        return made;
    close(made);
    return fd;
}

void ESocketEvent::Set()
{
    const int fd = Fd();
    const uint64_t one = 1;
    ssize_t n;
    do {
        // Each Set adds 1 to the eventfd counter, and repeated Sets only make it larger; EINTR is
        // retried so a signal cannot lose the wake-up.
        n = write(fd, &one, sizeof one);
    } while (n < 0 && errno == EINTR);
}

// An event never made was never set.
void ESocketEvent::Reset()
{
    const int fd = m_fd.load(std::memory_order_acquire);
    if (fd < 0)
        return;
    uint64_t value;
    ssize_t n;
    do {
        // One read drains the whole counter (the eventfd is not in semaphore mode), so three Sets
        // are undone by a single Reset; a read on an unset event fails with EAGAIN and changes
        // nothing.
        n = read(fd, &value, sizeof value);
    } while (n < 0 && errno == EINTR);
}

bool ESocketEvent::IsSet() const
{
    const int fd = m_fd.load(std::memory_order_acquire);
    pollfd p{fd, POLLIN, 0};
    // A zero time-out makes poll a plain check; fd >= 0 is tested first, so an event never made
    // answers false.
    return fd >= 0 && poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

int WaitForAny(ESocketEvent* const* events, int count, int socket, short socketEvents, int timeoutMs,
               short* socketRevents)
{
    constexpr int kMax = 8;
    if (count > kMax)
        return WAIT_FAILED_RESULT;
    pollfd fds[kMax + 1];
    // index maps each poll slot back to the caller's position; null events get no slot, so later
    // events keep their own index (events {a, null, b} give slots 0 and 2).
    int index[kMax + 1];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (!events[i])
            continue;
        fds[n] = {events[i]->Fd(), POLLIN, 0};
        index[n++] = i;
    }
    if (socket >= 0) {
        fds[n] = {socket, socketEvents, 0};
        index[n++] = count;
    }
    for (;;) {
        const int r = poll(fds, n, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return WAIT_FAILED_RESULT;
        if (r == 0)
            return WAIT_TIMEOUT_RESULT;
        break;
    }
    // Slots are scanned in array order and the socket sits last, so when several are ready at once
    // the lowest event index wins.
    for (int k = 0; k < n; ++k) {
        if (fds[k].revents == 0)
            continue;
        if (index[k] == count && socketRevents)
            *socketRevents = fds[k].revents;
        return index[k];
    }
    return WAIT_FAILED_RESULT;
}
