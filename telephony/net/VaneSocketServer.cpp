// VaneSocketServer: kit notifications to the pool, message cutting and the HTTP rules.
#include "telephony/net/VaneSocketServer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

#include "telephony/net/VaneOutBuffer.h"
#include "telephony/net/VaneSocketServerCon.h"
#include "telephony/net/VaneThreadPool.h"

namespace {

const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

size_t After(const char* bytes, size_t used, char marker)
{
    const void* at = std::memchr(bytes, marker, used);
    return at ? static_cast<size_t>(static_cast<const char*>(at) - bytes) + 1 : 0;
}

// Length-prefixed record: second byte 0x81..0x84 names 1..4 length bytes.
size_t RecordSize(const uint8_t* b, size_t used)
{
    if (used < 2)
        return 0;
    size_t lengthBytes = 0, length = b[1];
    if (b[1] >= 0x81 && b[1] <= 0x84) {
        lengthBytes = b[1] - 0x80;
        if (used < 2 + lengthBytes)
            return 0;
        length = 0;
        for (size_t i = 0; i < lengthBytes; ++i)
            length = (length << 8) | b[2 + i];
    }
    const size_t size = 2 + lengthBytes + length;
    return used < size ? 0 : size;
}

} // namespace

VaneSocketServer::VaneSocketServer(const std::string& address, uint16_t port, size_t freeSockets,
                                   size_t freeBuffers, size_t bufferSize, VaneThreadPool* pool, size_t ioThreads)
    : CSocketServer(address, port, freeSockets, freeBuffers, bufferSize, ioThreads, true, false), m_pPool(pool)
{
}

void VaneSocketServer::SetProtocol(int32_t protocol)
{
    if (protocol == -1 || protocol == 0 || protocol == 1 || protocol == 3 || protocol == 4)
        m_lProtocol = protocol;
}

void VaneSocketServer::OnConnectionEstablished(Socket* socket, CIOBuffer* address)
{
    if (VaneThreadPool* pool = Pool()) {
        pool->DispatchConnectionEstablished(socket, address);
        ++m_lConnections;
    }
}

void VaneSocketServer::OnConnectionClientClose(Socket* socket)
{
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
    if (auto* out = dynamic_cast<VaneOutBuffer*>(buffer))
        out->Written();
    if (VaneThreadPool* pool = Pool())
        pool->DispatchWriteCompleted(socket, buffer);
}

void VaneSocketServer::OnShutdownInitiated()
{
    m_pPool = nullptr;
}

void VaneSocketServer::ReadCompleted(Socket* socket, CIOBuffer* buffer)
{
    try {
        socket->Read(ProcessReadBuffer(socket, buffer));
    } catch (...) {
        socket->Shutdown(SHUT_RDWR);
    }
}

void VaneSocketServer::DispatchMessage(Socket* socket, CIOBuffer* message, uint64_t& handedOn)
{
    if (VaneThreadPool* pool = Pool()) {
        pool->DispatchReadCompleted(socket, message);
        handedOn += VaneSocketServerCon::Cost(message->GetUsed());
    }
}

// The messages of one read count towards their connection's backlog once
// they are all in the pool: one look at the connection per read.
CIOBuffer* VaneSocketServer::ProcessReadBuffer(Socket* socket, CIOBuffer* buffer)
{
    uint64_t handedOn = 0;
    CIOBuffer* next = CutMessages(socket, buffer, handedOn);
    if (handedOn > 0) {
        EUnknown* user = socket->GetUserPtr();
        if (auto* con = dynamic_cast<VaneSocketServerCon*>(user))
            con->Charge(handedOn);
        if (user)
            Release(user);
    }
    return next;
}

CIOBuffer* VaneSocketServer::CutMessages(Socket* socket, CIOBuffer* buffer, uint64_t& handedOn)
{
    for (;;) {
        const size_t used = buffer->GetUsed();
        if (m_lProtocol != -1)
            buffer->SetUserData(m_lProtocol);
        if (used > kMaxBuffered) {
            buffer->Empty(); // no message boundary in sight: the data goes
            break;
        }
        if (used < MinimumMessageSize())
            break;
        const size_t n = GetMessageSize(socket, buffer);
        if (n == 0) {
            if (used == buffer->GetSize()) {
                CIOBuffer* bigger = Allocate(buffer->GetSize() * 2);
                bigger->AddData(buffer->GetBuffer(), used);
                return bigger;
            }
            break;
        }
        // A message that fills its buffer goes as it is, unless it uses a
        // small part of it: thousands of short messages waiting in the pool
        // would each hold a whole read buffer.
        const bool whole = n == used;
        if (whole && n * 4 >= buffer->GetSize()) {
            DispatchMessage(socket, buffer, handedOn);
            return nullptr;
        }
        CIOBuffer* message = Allocate(n);
        message->AddData(buffer->GetBuffer(), n);
        DispatchMessage(socket, message, handedOn);
        Release(message);
        if (whole)
            return nullptr; // the next read takes a new buffer
        buffer->ConsumeAndRemove(n);
    }
    AddRef(buffer);
    return buffer;
}

size_t VaneSocketServer::GetMessageSize(Socket* socket, CIOBuffer* buffer)
{
    const char* bytes = buffer->GetBuffer();
    const size_t used = buffer->GetUsed();
    int32_t protocol = buffer->GetUserData();
    if (protocol == -1) {
        for (size_t i = 0; i < used; ++i) {
            if (static_cast<uint8_t>(bytes[i]) == 0xEF) {
                protocol = 0;
                break;
            }
            if (bytes[i] == '\n' && bytes[0] == '<') {
                protocol = 1;
                break;
            }
        }
        buffer->SetUserData(protocol);
    }
    switch (protocol) {
    case 0: return After(bytes, used, static_cast<char>(0xEE));
    case 1: return After(bytes, used, '\n');
    case 4: return RecordSize(reinterpret_cast<const uint8_t*>(bytes), used);
    case 3: {
        const std::string text(bytes, used);
        const bool complete = IsHttpComplete(text);
        // The interim answer goes out on every pass over such a request.
        if (IsExpectContinue(text) && socket)
            socket->Write(kContinue, sizeof kContinue - 1);
        return complete ? used : 0;
    }
    default: return 0;
    }
}

bool VaneSocketServer::HasHttpHeaders(const std::string& text)
{
    return text.find(text.find(" HTTP/") != std::string::npos ? "\r\n\r\n" : "\r\n") != std::string::npos;
}

std::optional<std::string> VaneSocketServer::GetHttpField(const std::string& text, const std::string& name,
                                                          const std::string& terminator)
{
    const size_t at = text.find(name);
    if (at == std::string::npos || at + name.size() >= text.size())
        return std::nullopt;
    const size_t begin = at + name.size();
    const size_t end = text.find(terminator, begin);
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
    if (!field || blank == std::string::npos)
        return true;
    const char* value = field->c_str();
    while (*value == ' ')
        ++value;
    char* end = nullptr;
    const long length = std::strtol(value, &end, 10);
    if (end == value || length < 0)
        return true;
    return text.size() - (blank + 4) >= static_cast<size_t>(length);
}

bool VaneSocketServer::IsExpectContinue(const std::string& text)
{
    const auto field = GetHttpField(text, "Expect: ", "\r");
    if (!field || field->size() != 12)
        return false;
    return std::equal(field->begin(), field->end(), "100-continue",
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}
