// VaneSocketServer: cutting read buffers into messages.
#include "telephony/net/VaneSocketServer.h"

#include <algorithm>
#include <cstring>

#include "telephony/net/Vane.h"
#include "telephony/net/VaneHttpScan.h"
#include "telephony/net/VaneSocketServerCon.h"
#include "telephony/net/VaneThreadPool.h"

namespace {

const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

// The position after the first marker from `from` on, or 0.
size_t After(const char* bytes, size_t used, size_t from, char marker)
{
    const void* at = std::memchr(bytes + from, marker, used - from);
    return at ? static_cast<size_t>(static_cast<const char*>(at) - bytes) + 1 : 0;
}

// The first 0xEF, or a line feed after a first "<", from `from` on.
int32_t Detect(const char* bytes, size_t used, size_t from)
{
    const size_t frame = After(bytes, used, from, static_cast<char>(0xEF));
    const size_t searched = frame ? frame - 1 : used;
    if (bytes[0] == '<' && After(bytes, searched, from, '\n'))
        return 1;
    return frame ? 0 : -1;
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

// The messages of one read count towards their connection's backlog once
// they are all in the pool: one look at the connection per read.
CIOBuffer* VaneSocketServer::ProcessReadBuffer(Socket* socket, CIOBuffer* buffer)
{
    HandedOn handedOn;
    CIOBuffer* next = CutMessages(socket, buffer, handedOn);
    if (handedOn.cost > 0) {
        const size_t beside = handedOn.bytes - handedOn.longest;
        size_t peak = m_peakBesideLongest;
        while (beside > peak && !m_peakBesideLongest.compare_exchange_weak(peak, beside)) {
        }
        EUnknown* user = socket->GetUserPtr();
        if (auto* con = dynamic_cast<VaneSocketServerCon*>(user))
            con->Charge(handedOn.cost);
        if (user)
            Release(user);
    }
    return next;
}

void VaneSocketServer::DispatchMessage(Socket* socket, CIOBuffer* message, HandedOn& handedOn)
{
    if (VaneThreadPool* pool = Pool()) {
        pool->DispatchReadCompleted(socket, message);
        handedOn.cost += VaneSocketServerCon::Cost(message->GetUsed());
        handedOn.bytes += message->GetUsed();
        handedOn.longest = std::max(handedOn.longest, message->GetUsed());
    }
}

CIOBuffer* VaneSocketServer::CutMessages(Socket* socket, CIOBuffer* buffer, HandedOn& handedOn)
{
    const int32_t forced = m_lProtocol;
    if (forced != -1 && buffer->GetUserData() != forced) {
        buffer->SetUserData(forced);
        buffer->SetScanned(0);
        buffer->SetReaderState(nullptr);
    }
    const size_t used = buffer->GetUsed();
    size_t offset = 0;
    while (used - offset >= MinimumMessageSize()) {
        const size_t n = MessageSize(socket, buffer, offset);
        if (n == 0)
            break;
        // A message that fills its buffer goes as it is, unless it uses a
        // small part of it: thousands of short messages waiting in the pool
        // would each hold a whole read buffer.
        if (offset == 0 && n == used && n * 4 >= buffer->GetSize()) {
            DispatchMessage(socket, buffer, handedOn);
            return nullptr;
        }
        CIOBuffer* message = Allocate(n);
        message->AddData(buffer->GetBuffer() + offset, n);
        DispatchMessage(socket, message, handedOn);
        Release(message);
        offset += n;
    }
    if (offset == used)
        return nullptr; // the next read takes a new buffer
    return KeepRest(buffer, offset);
}

CIOBuffer* VaneSocketServer::KeepRest(CIOBuffer* buffer, size_t offset)
{
    const size_t rest = buffer->GetUsed() - offset;
    const int32_t protocol = buffer->GetUserData();
    if (rest > kMaxBuffered) {
        // No message boundary in sight: the data goes, the protocol stays.
        if (protocol == -1)
            return nullptr;
        CIOBuffer* fresh = Allocate();
        fresh->SetUserData(protocol);
        return fresh;
    }
    if (buffer->GetSize() > BufferSize() && rest < BufferSize()) {
        // The long message went: back to the usual size.
        CIOBuffer* usual = Allocate();
        usual->AddData(buffer->GetBuffer() + offset, rest);
        usual->SetUserData(protocol);
        usual->SetScanned(buffer->GetScanned() > offset ? buffer->GetScanned() - offset : 0);
        return usual;
    }
    if (offset > 0)
        buffer->ConsumeAndRemove(offset); // the one move of this read
    if (buffer->GetSpace() == 0) {
        CIOBuffer* bigger = Allocate(buffer->GetSize() * 2);
        bigger->AddData(buffer->GetBuffer(), rest);
        bigger->SetUserData(protocol);
        bigger->SetScanned(buffer->GetScanned());
        bigger->SetReaderState(buffer->TakeReaderState());
        return bigger;
    }
    AddRef(buffer);
    return buffer;
}

size_t VaneSocketServer::GetMessageSize(Socket* socket, CIOBuffer* buffer)
{
    return MessageSize(socket, buffer, 0);
}

// The buffer's scanned mark says how far the search for the end of this
// message, or for the protocol, got in earlier reads.
size_t VaneSocketServer::MessageSize(Socket* socket, CIOBuffer* buffer, size_t offset)
{
    const char* bytes = buffer->GetBuffer() + offset;
    const size_t used = buffer->GetUsed() - offset;
    size_t from = buffer->GetScanned() > offset ? buffer->GetScanned() - offset : 0;
    int32_t protocol = buffer->GetUserData();
    if (protocol == -1) {
        protocol = Detect(bytes, used, from);
        buffer->SetUserData(protocol);
        if (protocol == -1) {
            buffer->SetScanned(offset + used);
            return 0;
        }
        from = 0; // the message's end may lie before the byte that told the protocol
    }
    size_t n;
    switch (protocol) {
    case 0: n = After(bytes, used, from, static_cast<char>(0xEE)); break;
    case 1: n = After(bytes, used, from, '\n'); break;
    case 4: return RecordSize(reinterpret_cast<const uint8_t*>(bytes), used);
    case 3: {
        auto* scan = dynamic_cast<VaneHttpScan*>(buffer->GetReaderState());
        if (!scan) {
            scan = new VaneHttpScan;
            buffer->SetReaderState(std::unique_ptr<VaneHttpScan>(scan));
        }
        scan->Update(bytes, used);
        const bool complete = scan->Complete();
        // The interim answer goes out on every pass over such a request.
        if (scan->ExpectContinue() && socket)
            socket->Write(kContinue, sizeof kContinue - 1);
        if (complete)
            buffer->SetReaderState(nullptr);
        return complete ? used : 0;
    }
    default: return 0;
    }
    buffer->SetScanned(n ? 0 : offset + used);
    return n;
}
