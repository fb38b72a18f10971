// ETagMessage: builder and reader of one CTI text line of tagged, escaped fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One line is <CTICMD><NAME>value</NAME>...</CTICMD> CR LF. Text values are escaped
// (only letters, digits and a few punctuation bytes pass), numbers are "0x%08X" of
// their 32-bit value, dates "dd.mm.yyyy hh:mm:ss", bytes upper-case hex pairs.
// Look-ups are first-match searches over the whole text, tag names without case.
// An object works in one direction at a time and is never shared between threads.
class ETagMessage {
public:
    // Longest tag name that can be looked up; longer names never match.
    static constexpr std::size_t kMaxNameLength = 96;
    // Byte fields of this many bytes or more are left out of a message.
    static constexpr std::size_t kMaxBytesField = 6666;

    ETagMessage() = default;
    virtual ~ETagMessage() = default;

    // ---- builder ----
    void AddTextField(std::string_view name, std::string_view value);
    void AddNumberField(std::string_view name, std::int32_t value);
    void AddDateField(std::string_view name, double date);
    void AddBytesField(std::string_view name, const std::uint8_t *data, std::size_t length);
    // Wraps the fields in the element and ends the line with CR LF; returns the line.
    const std::string &Finish(std::string_view element);

    // ---- reader ----
    void Clear();
    // Appends a received line without any of its CR and LF bytes; null is ignored.
    void AppendText(const char *line);
    void AppendText(std::string_view line);
    // Name of the outer element; its raw (still escaped) content goes to inner.
    std::optional<std::string> ExtractElement(ETagMessage &inner);
    // The value between the first opening and the first closing tag; empty when
    // either is missing. Valid until the next look-up on this object.
    const std::string &FindField(std::string_view name, bool unescape);
    std::int32_t GetNumberField(std::string_view name, std::int32_t defaultValue);
    // OLE automation date, 0.0 when absent or not a valid date and time.
    double GetDateField(std::string_view name);
    // length: capacity on entry, bytes stored on return. 0, or -1 when the value has
    // more pairs than the capacity (nothing is stored beyond it).
    int GetBytesField(std::string_view name, std::uint8_t *buffer, std::size_t &length);
    // The unescaped text cut at its first NUL and to at most maxChars characters,
    // as the fixed text fields of the records hold it.
    std::string GetTextField(std::string_view name, std::size_t maxChars);

    const std::string &MessageText() const { return m_text; }
    const std::string &ElementName() const { return m_element; }

    // ---- encodings ----
    static std::string EscapeText(std::string_view text);
    static std::string UnescapeText(std::string_view text);
    static std::uint32_t ParseHexNumber(std::string_view text);
    static std::int32_t ParseDecimalNumber(std::string_view text);
    static std::string FormatNumber(std::int32_t value);
    static std::string FormatDate(double date);
    // 0.0 when the text is not a valid date and time.
    static double ParseDate(std::string_view text);

private:
    void AddElement(std::string &to, std::string_view name, std::string_view content);

    std::string m_value;
    std::string m_element;
    std::string m_text;
};
