// ESocketEvent: a manual-reset event a thread can wait on together with its socket.
#pragma once

#include <atomic>
#include <cstdint>

// Backed by an eventfd, so one poll() covers the events and the socket.
// Made OnFirstUse, the eventfd comes at the first use that needs it (a wait,
// Set or IsValid): objects that carry events they never use, such as the
// socket server's connections, hold no descriptor for them.
class ESocketEvent {
public:
    enum class Made { AtOnce, OnFirstUse };
    explicit ESocketEvent(Made made = Made::AtOnce);
    ESocketEvent(const ESocketEvent&) = delete;
    ESocketEvent& operator=(const ESocketEvent&) = delete;
    ~ESocketEvent();

    // False when no descriptor could be made (out of descriptors).
    bool IsValid() const { return Fd() >= 0; }
    int Fd() const;
    void Set();
    void Reset();
    bool IsSet() const;

private:
    mutable std::atomic<int> m_fd{-1};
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
