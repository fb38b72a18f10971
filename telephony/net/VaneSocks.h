// VaneSocks: the SOCKS5 handshake (no authentication, domain-name target) of a proxied connection.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "telephony/net/EEvent.h"
#include "telephony/net/VaneNotify.h"

// The connection's first notify object when it goes through a proxy. It
// greets the proxy when the connection's threads start, asks it to connect
// to the target and, on success, lets the connection create its real notify
// object. Connect waits for the done event and reads the result: 0 or a
// Windows Sockets error number.
//
// The handshake lets go of the connection as soon as it has finished, so a
// proxied connection is destroyed like a direct one.
class VaneSocks : public VaneNotify {
public:
    enum State : int32_t { kFinished = 0, kCreated = 1, kGreetingSent = 2, kRequestSent = 3 };
    static constexpr uint32_t kBufferSize = 1000;

    VaneSocks(const char* targetHost, int32_t targetPort);
    ~VaneSocks() override;

    void OnReceive(const char* bytes, uint32_t length) override;
    void OnConnected() override;
    void OnDisconnected() override;

    // Greeting: version 5, one method, method 0 (no authentication).
    static std::string Greeting();
    // Connect request for a domain-name target; empty when the host does not
    // fit the one length byte (or is empty).
    static std::string ConnectRequest(const std::string& host, int32_t port);
    // Windows Sockets result of a connect reply code.
    static int32_t ResultOfReply(uint8_t code);
    // Bytes of a successful connect reply, or 0 while the buffer cannot tell
    // yet or its address type is none of 1, 3 and 4.
    static uint32_t ReplyLength(const char* bytes, uint32_t length);

    EEvent m_evDone{true};
    int32_t State() const { return m_lState.load(); }
    int32_t Result() const { return m_lResult.load(); }

private:
    // What OnReceive decided under the lock, done after leaving it.
    enum class Action { None, SendRequest, Finish };
    Action Step(int32_t* result, std::string* surplus);
    void Send(const std::string& bytes);
    void Finish(int32_t result, const std::string& surplus = {});

    std::mutex m_lock;
    char m_buffer[kBufferSize] = {};
    uint32_t m_dwFill = 0;
    std::atomic<int32_t> m_lState{kCreated};
    std::string m_strHost;
    int32_t m_lPort;
    std::atomic<int32_t> m_lResult{0};
    std::atomic<bool> m_bFinished{false};
};
