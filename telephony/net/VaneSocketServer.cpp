// VaneSocketServer: kit notifications to the pool and the HTTP rules.
#include "telephony/net/VaneSocketServer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

#include "telephony/net/VaneOutBuffer.h"
#include "telephony/net/VaneSocketServerCon.h"
#include "telephony/net/VaneThreadPool.h"

VaneSocketServer::VaneSocketServer(const std::string& address, uint16_t port, size_t freeSockets,
                                   size_t freeBuffers, size_t bufferSize, VaneThreadPool* pool, size_t ioThreads)
    : CSocketServer(address, port, freeSockets, freeBuffers, bufferSize, ioThreads, true, false), m_pPool(pool)
{
}

void VaneSocketServer::SetProtocol(int32_t protocol)
{
    // SetProtocol(2) or SetProtocol(5) leaves m_lProtocol as it was.
    if (protocol == -1 || protocol == 0 || protocol == 1 || protocol == 3 || protocol == 4)
        m_lProtocol = protocol;
}

void VaneSocketServer::OnConnectionEstablished(Socket* socket, CIOBuffer* address)
{
    // Once OnShutdownInitiated has cleared the pool, none of these handlers dispatches anything,
    // and the connection count no longer changes.
    if (VaneThreadPool* pool = Pool()) {
        pool->DispatchConnectionEstablished(socket, address);
        ++m_lConnections;
    }
}

void VaneSocketServer::OnConnectionClientClose(Socket* socket)
{
    // A client close, a reset and a closing socket all take the same dispatch to the pool.
    if (VaneThreadPool* pool = Pool())
        pool->DispatchConnectionClosing(socket);
}

void VaneSocketServer::OnConnectionReset(Socket* socket)
{
    if (VaneThreadPool* pool = Pool())
        pool->DispatchConnectionClosing(socket);
}

bool VaneSocketServer::OnConnectionClosing(Socket* socket)
{
    if (VaneThreadPool* pool = Pool())
        pool->DispatchConnectionClosing(socket);
    return true;
}

void VaneSocketServer::OnConnectionClosed(Socket* socket)
{
    if (VaneThreadPool* pool = Pool()) {
        pool->DispatchConnectionClosed(socket);
        --m_lConnections;
    }
}

void VaneSocketServer::WriteCompleted(Socket* socket, CIOBuffer* buffer)
{
    // Written runs before the dispatch and marks the buffer, so its destructor does not complete
    // the message with -1. Buffers of other types skip this step.
    if (auto* out = dynamic_cast<VaneOutBuffer*>(buffer))
        out->Written();
    if (VaneThreadPool* pool = Pool())
        pool->DispatchWriteCompleted(socket, buffer);
}

void VaneSocketServer::OnShutdownInitiated()
{
    // The pool pointer is atomic, so the I/O threads read it without a lock.
    m_pPool = nullptr;
}

void VaneSocketServer::ReadCompleted(Socket* socket, CIOBuffer* buffer)
{
    try {
        // The buffer to read into next goes straight back to the socket. The bound is checked
        // after the new messages have been charged. Any exception shuts down both directions of
        // this socket and does not leave the I/O thread.
        socket->Read(ProcessReadBuffer(socket, buffer));
        KeepHeldBytesBounded();
    } catch (...) {
        socket->Shutdown(SHUT_RDWR);
    }
}

bool VaneSocketServer::HasHttpHeaders(const std::string& text)
{
    // "GET / HTTP/1.1\r\nHost: x\r\n" contains " HTTP/", so it still needs the blank line and
    // answers false. "abc\r\n" has no " HTTP/", so its single CRLF is enough.
    return text.find(text.find(" HTTP/") != std::string::npos ? "\r\n\r\n" : "\r\n") != std::string::npos;
}

std::optional<std::string> VaneSocketServer::GetHttpField(const std::string& text, const std::string& name,
                                                          const std::string& terminator)
{
    const size_t at = text.find(name);
    // A name found at the very end of the text has no value to give.
    if (at == std::string::npos || at + name.size() >= text.size())
        return std::nullopt;
    const size_t begin = at + name.size();
    const size_t end = text.find(terminator, begin);
    // With no terminator the value runs to the end of the text. Leading spaces stay in the value.
    std::string value = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (value.empty())
        return std::nullopt;
    return value;
}

bool VaneSocketServer::IsHttpComplete(const std::string& text)
{
    if (!HasHttpHeaders(text))
        return false;
    const auto field = GetHttpField(text, "Content-Length:", "\r");
    const size_t blank = text.find("\r\n\r\n");
    // Headers with no Content-Length, or with no blank line, count as complete.
    if (!field || blank == std::string::npos)
        return true;
    const char* value = field->c_str();
    while (*value == ' ')
        ++value;
    char* end = nullptr;
    const long length = std::strtol(value, &end, 10);
    // A length that does not parse, or a negative length, also counts as complete.
    if (end == value || length < 0)
        return true;
    // The body starts after the four-byte blank line. With the blank line at 40, a text size of 54
    // and a length of 10, the body is 54-44=10 bytes, which is at least 10, so the request is
    // complete.
    return text.size() - (blank + 4) >= static_cast<size_t>(length);
}

bool VaneSocketServer::IsExpectContinue(const std::string& text)
{
    const auto field = GetHttpField(text, "Expect: ", "\r");
    // The field must follow "Expect: " with exactly one space and be exactly twelve characters
    // long. Only the text is lowered, so "100-Continue" matches.
    if (!field || field->size() != 12)
        return false;
    return std::equal(field->begin(), field->end(), "100-continue",
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}
