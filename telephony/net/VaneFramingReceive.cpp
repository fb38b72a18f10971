// VaneFraming: the receive path (text lines, binary frames, records) and binary messages.
#include "telephony/net/VaneFraming.h"

#include <algorithm>
#include <new>
#include <thread>

#include "telephony/net/VaneAsyncRequest.h"
#include "telephony/net/VaneCallParams.h"
#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneWndData.h"

// Binary and text blocks are handled under m_receiveLock here, while records take it inside
// ReceiveRecords after the message-based shortcut.
void VaneFraming::OnReceive(const char* bytes, uint32_t length)
{
    // ReceiveText reads bytes[0], so an empty block must never reach it.
    if (length == 0)
        return;
    switch (m_lMode) {
    case ModeBinary: {
        std::lock_guard lock(m_receiveLock);
        ReceiveBinary(bytes, length);
        break;
    }
    case ModeText: {
        std::lock_guard lock(m_receiveLock);
        ReceiveText(bytes, length);
        break;
    }
    case ModeRecords:
        ReceiveRecords(bytes, length);
        break;
    default:
        break;
    }
}

void VaneFraming::ReceiveText(const char* bytes, uint32_t length)
{
    // A binary frame can only start between lines, never inside a half-received one.
    if (static_cast<uint8_t>(bytes[0]) == VaneFrameCodec::kStart && m_textBuffer.empty() && !m_bDiscardLine) {
        // The mode switches under the lock already held, and the whole block, start marker
        // included, goes to the binary path.
        SetModeLocked(ModeBinary);
        ReceiveBinary(bytes, length);
        return;
    }
    if (IsMessageBasedCon()) {
        DeliverLine(bytes, length);
        return;
    }
    // Buffered text ends at its first NUL, and anything after it is dropped before the new block
    // is appended.
    const size_t nul = m_textBuffer.find('\0');
    if (nul != std::string::npos)
        m_textBuffer.resize(nul);
    m_textBuffer.append(bytes, length);

    size_t start = 0;
    // Each complete line is delivered without its CR LF. For example, "ab\r\ncd" delivers "ab",
    // and "cd" waits for the next block.
    for (;;) {
        const size_t end = m_textBuffer.find("\r\n", start);
        if (end == std::string::npos)
            break;
        // Empty lines and lines longer than kMaxMessage are passed over without delivery.
        if (m_bDiscardLine)
            m_bDiscardLine = false; // the tail of an over-long line
        else if (end > start && end - start <= kMaxMessage)
            DeliverLine(m_textBuffer.data() + start, static_cast<uint32_t>(end - start));
        start = end + 2;
    }
    m_textBuffer.erase(0, start);
    // A line of kMaxMessage bytes is kept however its CR LF arrives: a trailing
    // CR may be the start of the line end, so it does not count as text yet.
    const bool cr = !m_textBuffer.empty() && m_textBuffer.back() == '\r';
    if (m_textBuffer.size() - (cr ? 1 : 0) > kMaxMessage) {
        // Too long for a line: drop it and everything up to its CR LF. A
        // trailing CR is kept in case its LF comes with the next block.
        m_textBuffer.assign(cr ? "\r" : "");
        m_bDiscardLine = true;
    }
}

// Outside window mode the line goes straight to OnTextLine on the receiving thread. In window mode
// it is filtered, copied into a VaneWndData and queued.
void VaneFraming::DeliverLine(const char* line, uint32_t length)
{
    if (!m_bWindowMode) {
        OnTextLine(line, length);
        return;
    }
    // A non-zero filter answer, or a window not yet created, drops the line.
    if (FilterTextLine(line, length) != 0 || !m_wnd.IsCreated())
        return;
    std::shared_ptr<VaneHeldBytes> meter;
    // The connection's ServedMeter travels with the line, and the connection is released as soon
    // as the meter is read.
    if (VaneCon* con = GetSafeVaneCon()) {
        meter = con->ServedMeter();
        Release(con);
    }
    if (auto* data = new (std::nothrow) VaneWndData(this, line, length, std::move(meter)))
        QueueForWindow(data);
}

void VaneFraming::ReceiveBinary(const char* bytes, uint32_t length)
{
    // A message-based block is one frame: its first and last bytes are left out as markers, and
    // blocks shorter than two bytes are ignored.
    if (IsMessageBasedCon()) {
        if (length >= 2) {
            std::string frame(bytes + 1, length - 2);
            DecodeFrame(frame.data(), frame.size());
        }
        return;
    }
    m_binaryBuffer.append(bytes, length);
    for (;;) {
        // Bytes before a start marker never belong to a frame, and with no marker at all the whole
        // buffer goes.
        const size_t start = m_binaryBuffer.find(char(VaneFrameCodec::kStart));
        if (start == std::string::npos) {
            m_binaryBuffer.clear();
            return;
        }
        const size_t end = m_binaryBuffer.find(char(VaneFrameCodec::kEnd), start);
        if (end == std::string::npos) {
            m_binaryBuffer.erase(0, start);
            // An unfinished frame is kept from its start marker on, up to kMaxMessage bytes.
            if (m_binaryBuffer.size() > kMaxMessage)
                m_binaryBuffer.clear(); // the rest of it has no start marker and goes too
            return;
        }
        std::string frame = m_binaryBuffer.substr(start + 1, end - start - 1);
        m_binaryBuffer.erase(0, end + 1);
        if (!frame.empty() && frame.size() <= kMaxMessage)
            DecodeFrame(frame.data(), frame.size());
    }
}

void VaneFraming::DecodeFrame(char* bytes, size_t length)
{
    if (length < 2)
        return;
    auto* body = reinterpret_cast<uint8_t*>(bytes);
    // Unstuff rewrites the frame in place and may shorten it. The last byte is the checksum of the
    // bytes before it: 5 unstuffed bytes give a 4-byte message.
    if (!VaneFrameCodec::Unstuff(body, length) || length == 0)
        return;
    if (VaneFrameCodec::Checksum(body, length - 1) == body[length - 1])
        OnBinaryMessage(bytes, static_cast<uint32_t>(length - 1));
    else
        OnChecksumError();
}

void VaneFraming::OnBinaryMessage(const char* bytes, uint32_t length)
{
    VaneFrameHeader header;
    VaneCallParams params;
    if (!VaneFrameCodec::ParseBody(reinterpret_cast<const uint8_t*>(bytes), length, header, params))
        return;
    // A request's reply goes back with the request's header, only its kind changed, so it keeps
    // the request's code and sequence.
    switch (header.kind) {
    case VaneFrameCodec::kKindNotify:
        OnNotify(header.code, &params);
        break;
    case VaneFrameCodec::kKindRequest: {
        VaneCallParams reply;
        OnRequest(header.code, &params, &reply);
        VaneFrameHeader answer = header;
        answer.kind = VaneFrameCodec::kKindReply;
        DataSend(answer, &reply, 1);
        break;
    }
    case VaneFrameCodec::kKindReply:
        // A reply whose sequence has no waiting request is dropped. Otherwise every parameter slot
        // is copied into the request's reply, if it has one, before Complete.
        if (VaneAsyncRequest* request = FindRequest(header.sequence)) {
            if (request->m_pReply) {
                for (int i = 0; i < VaneCallParams::kCount; ++i)
                    request->m_pReply->SetBytes(i, params.GetBytes(i), params.GetLength(i));
            }
            request->Complete();
            Release(request);
            std::this_thread::yield();
        }
        break;
    default:
        break;
    }
}

// A message-based block is one whole record, while a stream is cut into records by their length
// header.
void VaneFraming::ReceiveRecords(const char* bytes, uint32_t length)
{
    if (IsMessageBasedCon()) {
        OnBinaryMessage(bytes, length);
        return;
    }
    std::lock_guard lock(m_receiveLock);
    // Bytes still owed to an over-long record from earlier blocks are dropped first.
    if (m_recordSkip > 0) {
        const uint32_t skipped = uint32_t(std::min<uint64_t>(m_recordSkip, length));
        m_recordSkip -= skipped;
        bytes += skipped;
        length -= skipped;
    }
    m_binaryBuffer.append(bytes, length);
    while (m_binaryBuffer.size() >= 2) {
        const auto* b = reinterpret_cast<const uint8_t*>(m_binaryBuffer.data());
        size_t header = 2;
        // The second byte is the length itself, unless it is 0x81 to 0x84: then that many
        // following bytes hold the length, high byte first. For example, 30 82 01 00 gives a
        // 260-byte record.
        size_t value = b[1];
        if (b[1] >= 0x81 && b[1] <= 0x84) {
            const size_t extra = b[1] - 0x80;
            header = 2 + extra;
            if (m_binaryBuffer.size() < header)
                return;
            value = 0;
            for (size_t i = 0; i < extra; ++i)
                value = value << 8 | b[2 + i];
        }
        if (header + value > kMaxMessage) {
            // Not kept, but its length is known: pass over exactly its bytes,
            // those buffered now and the rest as it arrives.
            const uint64_t total = uint64_t(header) + value;
            if (total <= m_binaryBuffer.size()) {
                m_binaryBuffer.erase(0, size_t(total));
                continue;
            }
            // A 1000-byte record with 300 bytes buffered leaves 700 to skip from later blocks.
            m_recordSkip = total - m_binaryBuffer.size();
            m_binaryBuffer.clear();
            return;
        }
        if (m_binaryBuffer.size() < header + value)
            return;
        const std::string record = m_binaryBuffer.substr(0, header + value);
        m_binaryBuffer.erase(0, header + value);
        OnBinaryMessage(record.data(), static_cast<uint32_t>(record.size()));
    }
}
