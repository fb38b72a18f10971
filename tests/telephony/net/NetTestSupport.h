// NetTestSupport: a loopback TCP peer, a Qt application for the window thread, and waiting helpers.
#pragma once

#include <QCoreApplication>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "telephony/net/Vane.h"
#include "telephony/net/VaneCallParams.h"
#include "telephony/net/VaneFrameCodec.h"
#include "telephony/net/VaneNotify.h"
#include "tests/support/TimeBounds.h"

namespace nettest {

// This tree's loopback net, so parallel build trees do not meet.
inline std::string TestHost()
{
    const char* net = std::getenv("ARDENA_TEST_NET");
    return std::string(net && *net ? net : "127.0.0") + ".1";
}

inline QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "nettest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// The waits end as soon as the condition holds; this only calls a hang.
constexpr int kWaitMs = test::kHangGuardMs;

// Runs the creating thread's event loop until the condition holds.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Under the sanitizers freed memory is held back and shadowed, so resident
// memory tells nothing about what our code keeps.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A field of /proc/self/status in KiB (VmRSS, VmHWM), or -1.
inline long StatusKiB(const char* field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            value = std::atol(line + n + 1);
            break;
        }
    }
    std::fclose(f);
    return value;
}

// Lowers the descriptor limit until only `spare` numbers are free; *saved
// gets the limit to put back.
inline bool LeaveDescriptors(int spare, rlimit* saved)
{
    if (getrlimit(RLIMIT_NOFILE, saved) != 0)
        return false;
    const int lowestFree = dup(0);
    close(lowestFree);
    rlimit full = *saved;
    full.rlim_cur = rlim_t(lowestFree + spare);
    return setrlimit(RLIMIT_NOFILE, &full) == 0;
}

// The process's processor time over a wait of this length, as a share of it.
inline double CpuShareOver(std::chrono::milliseconds wait)
{
    timespec cpu0{}, wall0{}, cpu1{}, wall1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    clock_gettime(CLOCK_MONOTONIC, &wall0);
    std::this_thread::sleep_for(wait);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    clock_gettime(CLOCK_MONOTONIC, &wall1);
    const auto seconds = [](timespec a, timespec b) { return double(b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9; };
    return seconds(cpu0, cpu1) / seconds(wall0, wall1);
}

// Starts a new peak of resident memory (VmHWM) at the present size.
inline bool ResetPeakRss()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// Reads one whole frame off the wire (markers included): unstuffs it, checks
// its sum and parses header and parameters.
inline bool DecodeWireFrame(std::string frame, VaneFrameHeader& header, VaneCallParams& params)
{
    if (frame.size() < 2 || uint8_t(frame.front()) != VaneFrameCodec::kStart
        || uint8_t(frame.back()) != VaneFrameCodec::kEnd)
        return false;
    size_t length = frame.size() - 2;
    auto* body = reinterpret_cast<uint8_t*>(frame.data() + 1);
    return VaneFrameCodec::Unstuff(body, length) && length > 0
        && VaneFrameCodec::Checksum(body, length - 1) == body[length - 1]
        && VaneFrameCodec::ParseBody(body, length - 1, header, params);
}

// The server end of one connection, listening on an ephemeral port.
class LoopbackPeer {
public:
    explicit LoopbackPeer(int receiveBuffer = 0)
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) // inherited by the accepted socket
            setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, TestHost().c_str(), &a.sin_addr);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 4);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~LoopbackPeer()
    {
        Close();
        close(m_listen);
    }
    int Port() const { return m_port; }
    std::string Host() const { return TestHost(); }

    bool Accept(int timeoutMs = kWaitMs)
    {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            return false;
        m_client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_client >= 0;
    }
    bool Write(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = send(m_client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }
    // Reads until n bytes came, the peer closed or the time ran out.
    std::string Read(size_t n, int timeoutMs = kWaitMs)
    {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        char buffer[65536];
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now()).count();
            pollfd p{m_client, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, int(left)) != 1)
                break;
            const ssize_t got = recv(m_client, buffer, std::min(sizeof buffer, n - out.size()), 0);
            if (got <= 0)
                break;
            out.append(buffer, size_t(got));
        }
        return out;
    }
    // True when the other end closed within the time.
    bool SeesClose(int timeoutMs = kWaitMs)
    {
        pollfd p{m_client, POLLIN, 0};
        char c;
        return poll(&p, 1, timeoutMs) == 1 && recv(m_client, &c, 1, 0) <= 0;
    }
    void Close()
    {
        if (m_client >= 0)
            close(m_client);
        m_client = -1;
    }

private:
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
};

// A manager that hands one notify object to every connection.
class TestVane : public Vane {
public:
    explicit TestVane(VaneNotify* notify = nullptr) : m_notify(notify) { StartWinsock(); }
    ~TestVane() override { Disconnect(nullptr, 1, nullptr); }
    VaneNotify* NewNotify() override
    {
        if (m_notify)
            AddRef(m_notify);
        return m_notify;
    }

private:
    VaneNotify* m_notify;
};

} // namespace nettest
