// libFuzzer target: the framing's receive path (text lines, binary frames, records).
//
// Byte 0 picks the mode (text, binary, records) and byte 1 the block size;
// the rest is fed in blocks as a connection would deliver it. What comes out
// must not depend on the blocks: fed whole, the same lines and messages come
// out in the same order. In text mode that holds for streams without a NUL or
// a frame's start byte, which cut a line or switch to binary at a block start.
#include <cstddef>
#include <cstdint>
#include <string>

#include "telephony/net/VaneCallParams.h"
#include "telephony/net/VaneFraming.h"

namespace {

// Writes every line, message and checksum fault into one transcript.
class SinkFraming : public VaneFraming {
public:
    void OnTextLine(const char* text, uint32_t length) override
    {
        log += "T";
        Add(text, length);
    }
    void OnNotify(uint32_t code, VaneCallParams* params) override
    {
        log += "N" + std::to_string(code);
        AddParams(params);
    }
    void OnRequest(uint32_t code, VaneCallParams* params, VaneCallParams* reply) override
    {
        log += "R" + std::to_string(code);
        AddParams(params);
        reply->SetInt(0, int32_t(code)); // no connection: the reply goes nowhere
    }
    void OnChecksumError() override { log += "C;"; }
    std::string log;

private:
    void Add(const char* bytes, uint32_t length)
    {
        log += std::to_string(length) + ":";
        log.append(bytes, length);
        log += ";";
    }
    void AddParams(VaneCallParams* params)
    {
        for (int i = 0; i < VaneCallParams::kCount; ++i)
            Add(params->GetBytes(i), uint32_t(params->GetLength(i)));
        params->GetText(0);
    }
};

std::string Feed(int mode, const char* bytes, size_t size, size_t block)
{
    auto* framing = new SinkFraming;
    framing->SetMode(mode);
    for (size_t at = 0; at < size; at += block)
        framing->OnReceive(bytes + at, uint32_t(size - at < block ? size - at : block));
    std::string log = std::move(framing->log);
    Release(framing);
    return log;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const int kModes[] = {VaneFraming::ModeText, VaneFraming::ModeBinary, VaneFraming::ModeRecords};
    const int mode = kModes[data[0] % 3];
    const size_t block = size_t(data[1]) + 1;
    const auto* bytes = reinterpret_cast<const char*>(data + 2);
    size -= 2;
    const std::string pieces = Feed(mode, bytes, size, block);
    const std::string stream(bytes, size);
    const bool cuts = mode == VaneFraming::ModeText
                      && (stream.find('\0') != std::string::npos
                          || stream.find(char(VaneFrameCodec::kStart)) != std::string::npos);
    if (!cuts && Feed(mode, bytes, size, size ? size : 1) != pieces)
        __builtin_trap();
    return 0;
}
