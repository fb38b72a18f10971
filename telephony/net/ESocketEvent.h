// ESocketEvent: a manual-reset event a thread can wait on together with its socket.
#pragma once

#include <cstdint>

// Backed by an eventfd, so one poll() covers the events and the socket.
class ESocketEvent {
public:
    ESocketEvent();
    ESocketEvent(const ESocketEvent&) = delete;
    ESocketEvent& operator=(const ESocketEvent&) = delete;
    ~ESocketEvent();

    bool IsValid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Set();
    void Reset();
    bool IsSet() const;

private:
    int m_fd;
};

constexpr int WAIT_FAILED_RESULT = -1;
constexpr int WAIT_TIMEOUT_RESULT = -2;

// Waits until one of the events is set or the socket reports one of
// socketEvents (poll flags; socket -1 for none). Like a wait for multiple
// objects, the first set event in array order wins; the socket comes last and
// answers count, with its poll result in *socketRevents. Null events are
// skipped. timeoutMs -1 waits without limit.
int WaitForAny(ESocketEvent* const* events, int count, int socket, short socketEvents, int timeoutMs,
               short* socketRevents);
