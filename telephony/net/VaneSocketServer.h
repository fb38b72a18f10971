// VaneSocketServer: the listening socket server; cuts each connection's bytes into messages.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "telephony/net/serverkit/CSocketServer.h"

class VaneThreadPool;

// Messages by the protocol of each read buffer: 0 binary frames (up to the
// first 0xEE), 1 text lines (up to the first line feed), 3 HTTP requests (the
// whole buffer once complete), 4 length-prefixed records. Detection per
// buffer gives 0 or 1; 3 and 4 only come forced through SetProtocol.
class VaneSocketServer : public CSocketServer {
public:
    static constexpr size_t kMaxBuffered = 20000000;

    VaneSocketServer(const std::string& address, uint16_t port, size_t freeSockets, size_t freeBuffers,
                     size_t bufferSize, VaneThreadPool* pool, size_t ioThreads);

    // Accepts -1, 0, 1, 3 and 4; any other value leaves the protocol as it was.
    void SetProtocol(int32_t protocol);
    int32_t Protocol() const { return m_lProtocol.load(); }
    static size_t MinimumMessageSize() { return 3; }
    int32_t ConnectionCount() const { return m_lConnections.load(); }

    // Dispatches every complete message of the buffer; answers the buffer to
    // read into next (with a reference for the caller), or none for a new one.
    CIOBuffer* ProcessReadBuffer(Socket* socket, CIOBuffer* buffer);
    // Size of the first complete message, or 0 while incomplete.
    size_t GetMessageSize(Socket* socket, CIOBuffer* buffer);

    static bool HasHttpHeaders(const std::string& text);
    static std::optional<std::string> GetHttpField(const std::string& text, const std::string& name,
                                                   const std::string& terminator);
    static bool IsHttpComplete(const std::string& text);
    static bool IsExpectContinue(const std::string& text);

protected:
    void OnConnectionEstablished(Socket* socket, CIOBuffer* address) override;
    void OnConnectionClientClose(Socket* socket) override;
    void OnConnectionReset(Socket* socket) override;
    bool OnConnectionClosing(Socket* socket) override;
    void OnConnectionClosed(Socket* socket) override;
    void ReadCompleted(Socket* socket, CIOBuffer* buffer) override;
    void WriteCompleted(Socket* socket, CIOBuffer* buffer) override;
    void OnShutdownInitiated() override;
    void OnError(const std::string&) override {}

private:
    CIOBuffer* CutMessages(Socket* socket, CIOBuffer* buffer, uint64_t& handedOn);
    // Adds the message's cost to handedOn when it went to the pool.
    void DispatchMessage(Socket* socket, CIOBuffer* message, uint64_t& handedOn);
    VaneThreadPool* Pool() const { return m_pPool.load(); }

    std::atomic<int32_t> m_lConnections{0};
    std::atomic<int32_t> m_lProtocol{-1};
    std::atomic<VaneThreadPool*> m_pPool;
};
