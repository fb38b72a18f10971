// VaneListen: the listening thread that turns every accepted socket into a connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>

#include "telephony/net/EEvent.h"
#include "telephony/net/ESocketEvent.h"

class Vane;

// One thread listens on an IPv4 port; each accepted socket becomes a VaneCon
// of the manager (its notify object from NewNotify). While the manager
// rejects connections, an incoming one is closed at once with a reset.
// A connection is accepted only while what it holds from its start and may
// read before it is handled fits in the served total, after resets of those
// holding more; otherwise it waits in the system's queue, and the ones
// served go on; it is looked at again as soon as a connection has ended.
class VaneListen {
public:
    explicit VaneListen(Vane* manager) : m_pManager(manager) {}
    VaneListen(const VaneListen&) = delete;
    VaneListen& operator=(const VaneListen&) = delete;
    virtual ~VaneListen();

    // An absent or empty address listens on every local address. Answers 1.
    int32_t SetAddress(int32_t port, const char* address);
    // 1 once the thread listens; 0 with the thread's error as this thread's
    // Windows Sockets error (10022 for an address that is no dotted address,
    // and for a listener whose thread still runs: that thread goes on).
    int32_t Start();
    // Ends the thread and closes the listening socket. Answers 1.
    int32_t Stop();

    int32_t LastError() const { return m_lLastError.load(); }
    // The port actually bound (the asked one, or the system's choice for 0).
    int32_t BoundPort() const { return m_lBoundPort.load(); }

private:
    int32_t StopLocked();
    static void ThreadFunc(VaneListen* listener);
    void Run();
    // Records the set-up error and lets Start go on.
    void SetUpFailed(int32_t error);
    // Whether the next queued connection was taken (or refused), or why not.
    enum class Taken { Yes, NoDescriptors, NoRoom };
    Taken AcceptOne();
    void HandOver(int socket, const char* peer, int32_t port);

    std::mutex m_startLock; // Start and Stop, one at a time
    std::thread m_thread;
    Vane* m_pManager;
    std::atomic<int32_t> m_lLastError{0};
    int32_t m_lPort = 0;
    std::string m_strAddress;
    ESocketEvent m_evStop;
    int m_socket = -1;
    EEvent m_evStart{false, true};
    std::atomic<int32_t> m_lBoundPort{0};
    std::atomic<bool> m_bRunning{false};
};
