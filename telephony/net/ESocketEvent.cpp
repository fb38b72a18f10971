// ESocketEvent and WaitForAny on eventfd and poll().
#include "telephony/net/ESocketEvent.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

ESocketEvent::ESocketEvent() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

ESocketEvent::~ESocketEvent()
{
    if (m_fd >= 0)
        close(m_fd);
}

void ESocketEvent::Set()
{
    const uint64_t one = 1;
    ssize_t n;
    do {
        n = write(m_fd, &one, sizeof one);
    } while (n < 0 && errno == EINTR);
}

void ESocketEvent::Reset()
{
    uint64_t value;
    ssize_t n;
    do {
        n = read(m_fd, &value, sizeof value);
    } while (n < 0 && errno == EINTR);
}

bool ESocketEvent::IsSet() const
{
    pollfd p{m_fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

int WaitForAny(ESocketEvent* const* events, int count, int socket, short socketEvents, int timeoutMs,
               short* socketRevents)
{
    constexpr int kMax = 8;
    if (count > kMax)
        return WAIT_FAILED_RESULT;
    pollfd fds[kMax + 1];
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
    for (int k = 0; k < n; ++k) {
        if (fds[k].revents == 0)
            continue;
        if (index[k] == count && socketRevents)
            *socketRevents = fds[k].revents;
        return index[k];
    }
    return WAIT_FAILED_RESULT;
}
