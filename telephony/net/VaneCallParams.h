// VaneCallParams: the 20 counted byte-string parameters of a binary message.
#pragma once

#include <cstdint>
#include <memory>

// Encodings: i32 as 4 little-endian bytes, double as 8 IEEE 754 little-endian
// bytes, text as UTF-16LE with its NUL counted. An index outside 0..19 is
// refused: setters answer -1, readers answer the empty value or the default.
class VaneCallParams {
public:
    static constexpr int kCount = 20;

    VaneCallParams() = default;
    VaneCallParams(const VaneCallParams&) = delete;
    VaneCallParams& operator=(const VaneCallParams&) = delete;
    virtual ~VaneCallParams();

    // Without bytes the new buffer is zero-filled; length 0 empties the parameter.
    int32_t SetBytes(int index, const void* bytes, int32_t length);
    const char* GetBytes(int index) const;
    int32_t GetLength(int index) const;

    int32_t SetInt(int index, int32_t value);
    int32_t GetInt(int index, int32_t defaultValue) const;
    int32_t SetDouble(int index, double value);
    double GetDouble(int index) const;
    // ANSI texts are Windows-1252.
    int32_t SetText(int index, const char* text);
    int32_t SetWideText(int index, const char16_t* text);
    // Valid until the next GetText of the same parameter or the block's end.
    const char* GetText(int index);

    void Clear();

private:
    static bool Valid(int index) { return index >= 0 && index < kCount; }

    std::unique_ptr<char[]> m_data[kCount];
    int32_t m_length[kCount] = {};
    std::unique_ptr<char[]> m_text[kCount];
};
