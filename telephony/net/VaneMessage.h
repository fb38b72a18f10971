// VaneMessage: one block of bytes received from or queued for a connection.
#pragma once

#include <cstdint>
#include <memory>

#include "telephony/net/EUnknown.h"

class VaneMessage : public EUnknown {
public:
    VaneMessage() = default;
    ~VaneMessage() override;
    // Copies the bytes; 0, or -1 when the buffer cannot be allocated.
    virtual int32_t SetData(const char* bytes, uint32_t length);

    const char* Data() const { return m_pData.get(); }
    uint32_t Length() const { return m_dwLength; }

protected:
    std::unique_ptr<char[]> m_pData;
    uint32_t m_dwLength = 0;
};
