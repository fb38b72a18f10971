// FakeSocksServer: a scripted SOCKS5 proxy on the test net that records what its client sends.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fakesocks {

// One step of the proxy's side of the dialogue.
struct Step {
    enum Kind {
        ReadGreeting, // version, method count and the methods
        ReadRequest,  // version, command, reserved, type 3, length, host, port
        Write,        // the bytes as one send
        Pause,        // milliseconds, so that the next write is a block of its own
        Close,        // the proxy hangs up
        Hold,         // keeps the connection open without a word until destroyed
    };
    Kind kind;
    std::string bytes;
    int ms = 0;
};

inline Step At(Step::Kind kind) { return {kind, {}, 0}; }
inline Step Write(std::string bytes) { return {Step::Write, std::move(bytes), 0}; }
inline Step Pause(int ms) { return {Step::Pause, {}, ms}; }

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// Named dialogues of the proxy.
namespace scenario {
// Accepts method 0 and the connect request; the reply carries an IPv4 bound address.
inline std::vector<Step> Accepting(const std::string& afterReply = {})
{
    return {At(Step::ReadGreeting), Write(Bytes({5, 0})), At(Step::ReadRequest),
            Write(Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1C, 0x22}) + afterReply), At(Step::Hold)};
}
inline std::vector<Step> MethodReplyInTwoBlocks()
{
    return {At(Step::ReadGreeting), Write(Bytes({5})), Pause(50), Write(Bytes({0})), At(Step::ReadRequest),
            Write(Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 80})), At(Step::Hold)};
}
// The bound address follows the reply's header in a block of its own.
inline std::vector<Step> ConnectReplyInPieces(const std::string& afterReply)
{
    return {At(Step::ReadGreeting), Write(Bytes({5, 0})), At(Step::ReadRequest), Write(Bytes({5, 0, 0, 1})),
            Pause(50), Write(Bytes({10, 0, 0, 1, 0, 80})), Pause(50), Write(afterReply), At(Step::Hold)};
}
// Answers the greeting with another method (2: user name and password, 0xFF: none acceptable).
inline std::vector<Step> ChoosesMethod(int method)
{
    return {At(Step::ReadGreeting), Write(Bytes({5, method})), At(Step::Hold)};
}
inline std::vector<Step> NotVersion5()
{
    return {At(Step::ReadGreeting), Write(Bytes({4, 0})), At(Step::Hold)};
}
inline std::vector<Step> ConnectRefused(int code)
{
    return {At(Step::ReadGreeting), Write(Bytes({5, 0})), At(Step::ReadRequest),
            Write(Bytes({5, code, 0, 1, 0, 0, 0, 0, 0, 0})), At(Step::Hold)};
}
// A refusal followed at once by the close, as real proxies do it.
inline std::vector<Step> RefusesAndCloses(int code)
{
    return {At(Step::ReadGreeting), Write(Bytes({5, 0})), At(Step::ReadRequest),
            Write(Bytes({5, code, 0, 1, 0, 0, 0, 0, 0, 0})), At(Step::Close)};
}
inline std::vector<Step> ClosesAfterGreeting()
{
    return {At(Step::ReadGreeting), At(Step::Close)};
}
// A reply header cut short by the close.
inline std::vector<Step> ShortReplyThenClose()
{
    return {At(Step::ReadGreeting), Write(Bytes({5, 0})), At(Step::ReadRequest), Write(Bytes({5, 0, 0})),
            Pause(50), At(Step::Close)};
}
// A success reply with an address type RFC 1928 does not define, then six bytes.
inline std::vector<Step> UnknownAddressType(int type)
{
    return {At(Step::ReadGreeting), Write(Bytes({5, 0})), At(Step::ReadRequest),
            Write(Bytes({5, 0, 0, type, 'a', 'b', 'c', 'd', 0x1C, 0x22})), At(Step::Hold)};
}
inline std::vector<Step> Silent()
{
    return {At(Step::ReadGreeting), At(Step::Hold)};
}
} // namespace scenario

class FakeSocksServer {
public:
    explicit FakeSocksServer(std::vector<Step> script) : m_script(std::move(script))
    {
        const char* net = std::getenv("ARDENA_TEST_NET");
        m_host = std::string(net && *net ? net : "127.0.0") + ".1";
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, m_host.c_str(), &a.sin_addr);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 1);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~FakeSocksServer()
    {
        m_stop = true;
        m_thread.join();
        if (m_client >= 0)
            close(m_client);
        close(m_listen);
    }
    const std::string& Host() const { return m_host; }
    int Port() const { return m_port; }
    // Every byte the client sent, in order.
    std::string Transcript()
    {
        std::lock_guard lock(m_mutex);
        return m_transcript;
    }
    // The target host and port of the connect request, once it came.
    std::string RequestedHost()
    {
        std::lock_guard lock(m_mutex);
        return m_requestedHost;
    }
    int RequestedPort()
    {
        std::lock_guard lock(m_mutex);
        return m_requestedPort;
    }

private:
    bool WaitReadable(int fd)
    {
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) == 1)
                return true;
        }
        return false;
    }
    bool ReadExactly(size_t n, std::string& out)
    {
        while (out.size() < n) {
            if (!WaitReadable(m_client))
                return false;
            char buffer[512];
            const ssize_t got = recv(m_client, buffer, std::min(sizeof buffer, n - out.size()), 0);
            if (got <= 0)
                return false;
            out.append(buffer, size_t(got));
            std::lock_guard lock(m_mutex);
            m_transcript.append(buffer, size_t(got));
        }
        return true;
    }
    bool RunStep(const Step& step)
    {
        std::string got;
        switch (step.kind) {
        case Step::ReadGreeting:
            return ReadExactly(2, got) && ReadExactly(2 + uint8_t(got[1]), got);
        case Step::ReadRequest: {
            if (!ReadExactly(5, got) || !ReadExactly(5 + uint8_t(got[4]) + 2, got))
                return false;
            std::lock_guard lock(m_mutex);
            m_requestedHost = got.substr(5, uint8_t(got[4]));
            m_requestedPort = uint8_t(got[got.size() - 2]) * 256 + uint8_t(got.back());
            return true;
        }
        case Step::Write:
            return send(m_client, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) == ssize_t(step.bytes.size());
        case Step::Pause:
            std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
            return true;
        case Step::Close:
            close(m_client);
            m_client = -1;
            return false;
        case Step::Hold:
            while (!m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        }
        return false;
    }
    void Run()
    {
        if (!WaitReadable(m_listen))
            return;
        m_client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        for (const Step& step : m_script) {
            if (m_client < 0 || !RunStep(step))
                break;
        }
    }

    std::vector<Step> m_script;
    std::string m_host;
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_transcript;
    std::string m_requestedHost;
    int m_requestedPort = -1;
};

} // namespace fakesocks
