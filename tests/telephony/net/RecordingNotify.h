// RecordingNotify: a notify object that records what its connection delivers and reports.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneNotify.h"

namespace nettest {

class RecordingNotify : public VaneNotify {
public:
    void OnReceive(const char* bytes, uint32_t length) override
    {
        // OnReceive and Received can run on different threads, so both take m_mutex; Received
        // returns a copy, which the caller reads after the lock is released.
        std::lock_guard lock(m_mutex);
        m_received.append(bytes, length);
    }
    void OnConnected() override { ++connected; }
    void OnDisconnected() override
    {
        SetCon(nullptr);
        ++disconnected;
    }
    std::string Received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    bool Attached()
    {
        // GetSafeVaneCon hands out a reference, so a connection it finds is released at once; the
        // caller learns only whether one was attached.
        VaneCon* con = GetSafeVaneCon();
        if (con)
            Release(con);
        return con != nullptr;
    }
    // Atomic because the callbacks bump these on the connection's threads while a test polls them.
    std::atomic<int> connected{0}, disconnected{0};

private:
    std::mutex m_mutex;
    std::string m_received;
};

} // namespace nettest
