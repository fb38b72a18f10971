// VaneWndData: one text line or connection change queued for the window thread, holding a reference to its framing.
#pragma once

#include <cstdint>
#include <memory>

class VaneFraming;
class VaneHeldBytes;

struct VaneWndData {
    // Copies the line with two NUL bytes after it; adds a reference to the
    // framing. A line of a served connection is charged to its total (meter)
    // for as long as it is kept.
    VaneWndData(VaneFraming* owner, const char* line, uint32_t size, std::shared_ptr<VaneHeldBytes> meter = {});
    // A connection change (VaneWnd::kConnected or kDisconnected with the
    // ended connection's serial), kept in its place between the lines.
    VaneWndData(VaneFraming* owner, int change, uint64_t connection);
    VaneWndData(const VaneWndData&) = delete;
    VaneWndData& operator=(const VaneWndData&) = delete;
    // Releases the framing unless Disown was called; lets go of the charge.
    ~VaneWndData();
    // Drops the framing without a release (the framing is being destroyed).
    void Disown() { framing = nullptr; }
    // What a queued line of this length takes in memory, about.
    static constexpr uint64_t Cost(uint32_t length) { return sizeof(VaneWndData) + length + 2 + 32; }

    VaneFraming* framing;
    std::unique_ptr<char[]> text;
    const uint32_t length;
    int change = 0;          // 0 for a line
    uint64_t connection = 0; // of a kDisconnected
    const std::shared_ptr<VaneHeldBytes> meter;
};
