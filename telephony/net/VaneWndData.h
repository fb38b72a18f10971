// VaneWndData: one text line queued for the window thread, holding a reference to its framing.
#pragma once

#include <cstdint>
#include <memory>

class VaneFraming;

struct VaneWndData {
    // Copies the line with two NUL bytes after it; adds a reference to the framing.
    VaneWndData(VaneFraming* owner, const char* line, uint32_t size);
    VaneWndData(const VaneWndData&) = delete;
    VaneWndData& operator=(const VaneWndData&) = delete;
    // Releases the framing unless Disown was called.
    ~VaneWndData();
    // Drops the framing without a release (the framing is being destroyed).
    void Disown() { framing = nullptr; }

    VaneFraming* framing;
    std::unique_ptr<char[]> text;
    const uint32_t length;
};
