// libFuzzer target: the framing's receive path (text lines, binary frames, records).
//
// Byte 0 picks the mode (text, binary, records) and byte 1 the block size;
// the rest is fed in blocks as a connection would deliver it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "telephony/net/VaneCallParams.h"
#include "telephony/net/VaneFraming.h"

namespace {

class SinkFraming : public VaneFraming {
public:
    void OnTextLine(const char* text, uint32_t length) override { Touch(text, length); }
    void OnNotify(uint32_t code, VaneCallParams* params) override
    {
        sum += code;
        for (int i = 0; i < VaneCallParams::kCount; ++i)
            Touch(params->GetBytes(i), uint32_t(params->GetLength(i)));
        params->GetText(0);
    }
    void OnRequest(uint32_t code, VaneCallParams* params, VaneCallParams* reply) override
    {
        OnNotify(code, params);
        reply->SetInt(0, int32_t(code)); // no connection: the reply goes nowhere
    }
    void Touch(const char* bytes, uint32_t length)
    {
        for (uint32_t i = 0; i < length; ++i)
            sum += uint8_t(bytes[i]);
    }
    uint64_t sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const int kModes[] = {VaneFraming::ModeText, VaneFraming::ModeBinary, VaneFraming::ModeRecords};
    auto* framing = new SinkFraming;
    framing->SetMode(kModes[data[0] % 3]);
    const size_t block = size_t(data[1]) + 1;
    const auto* bytes = reinterpret_cast<const char*>(data + 2);
    size -= 2;
    for (size_t at = 0; at < size; at += block)
        framing->OnReceive(bytes + at, uint32_t(size - at < block ? size - at : block));
    Release(framing);
    return 0;
}
