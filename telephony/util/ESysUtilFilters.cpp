// ESysUtil: text filters for dialling strings, CSV fields, the ini-format reader and percent encoding.
#include "telephony/util/ESysUtil.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

bool IsDigit(char c)
{
    // The cast to unsigned char keeps std::isdigit defined for bytes above 0x7F, which are
    // negative in a signed char.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Keeps the characters the test accepts, in place; stops at a stop character.
template <class Keep>
int KeepOnly(char *text, Keep keep, char stop = '\0')
{
    if (!text)
        return -1;
    char *out = text;
    // The write pointer never passes the read pointer, so compacting in place works; the stop
    // character and everything after it are dropped, e.g. with '^' as stop "+1 (555)^99" becomes
    // "+1555". A null text returns -1, otherwise the result is 0.
    for (const char *in = text; *in && *in != stop; ++in) {
        if (keep(*in))
            *out++ = *in;
    }
    *out = '\0';
    return 0;
}

bool IsDialChar(char c)
{
    return IsDigit(c) || c == '*' || c == '#';
}

char KeypadDigit(char upper)
{
    static const char keys[] = "22233344455566677778889999";
    // Precondition: upper is 'A' to 'Z'. Letters go in keypad groups of three, with four on 7 and
    // 9; e.g. 'S' is index 18, which gives '7'.
    return keys[upper - 'A'];
}

bool IsSafeForPercent(unsigned char c)
{
    if (c >= 0x80 || c == 0x1E || c == ' ' || std::isalnum(c))
        return true;
    // std::strchr matches the list's terminator when c is 0, so the extra test keeps NUL from
    // counting as listed.
    return std::strchr("#$%&'()+,-.;=@[]^_`{|}~", c) != nullptr && c != 0;
}

} // namespace

char *ESysUtil::TrimBlanks(char *text)
{
    if (!text)
        return nullptr;
    // Example: "  ab " has length 5, begin 2 and end 4, so two bytes move to the front and the
    // three after them are zeroed, leaving "ab". An all-blank string ends up all zeros.
    const std::size_t length = std::strlen(text);
    std::size_t begin = 0;
    while (text[begin] == ' ')
        ++begin;
    std::size_t end = length;
    while (end > begin && text[end - 1] == ' ')
        --end;
    std::memmove(text, text + begin, end - begin);
    std::memset(text + (end - begin), 0, length - (end - begin));
    return text;
}

int ESysUtil::KeepDigits(char *text)
{
    return KeepOnly(text, IsDigit);
}

int ESysUtil::KeepDialDigits(char *text)
{
    return KeepOnly(text, IsDialChar);
}

int ESysUtil::KeepDialDigitsPlus(char *text)
{
    return KeepOnly(text, [](char c) { return IsDialChar(c) || c == '+'; }, '^');
}

int ESysUtil::KeepDialAlnum(char *text)
{
    return KeepOnly(text, [](char c) { return IsDialChar(c) || IsAsciiLetter(c); });
}

int ESysUtil::IsDialString(const char *text)
{
    if (!text)
        return 0;
    for (; *text; ++text) {
        if (!IsDialChar(*text))
            return 0;
    }
    return 1;
}

int ESysUtil::VanityToDigits(char *text)
{
    // Example: "1-800-FLOWERS" is first compacted to "1800FLOWERS", then each letter goes through
    // the keypad table, giving "18003569377".
    if (KeepOnly(text, [](char c) { return IsDialChar(c) || IsAsciiLetter(c); }) != 0)
        return -1;
    for (char *c = text; *c; ++c) {
        if (IsAsciiLetter(*c))
            *c = KeypadDigit(static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
    }
    return 0;
}

char *ESysUtil::RemoveChar(char *text, char character)
{
    if (!text)
        return nullptr;
    char *out = text;
    for (const char *in = text; *in; ++in) {
        if (*in != character)
            *out++ = *in;
    }
    *out = '\0';
    // Returns the new terminator rather than the start, so the new length is the difference of the
    // two pointers. A character of '\0' removes nothing.
    return out;
}

int ESysUtil::GetCsvField(const char *line, int field, char delimiter, char *buffer, int maxLength)
{
    if (buffer)
        *buffer = '\0';
    if (!line || !*line || !buffer || delimiter == '\0' || field < 1)
        return -1;
    int current = 1;
    int written = 0;
    bool quoted = false;
    // Fields count from 1. Quote characters toggle quoting and are never copied, and a delimiter
    // inside quotes is copied as text; e.g. in a,"b,c",d field 2 gives b,c.
    for (const char *c = line; *c; ++c) {
        if (*c == '"') {
            quoted = !quoted;
        } else if (*c == delimiter && !quoted) {
            if (current == field)
                break;
            ++current;
        } else if (current == field && (maxLength <= 0 || written < maxLength - 1)) {
            buffer[written++] = *c;
        }
    }
    buffer[written] = '\0';
    // Fewer fields than asked gives -1 with an empty buffer, while an empty field that exists
    // gives 0 with an empty buffer.
    if (current < field) {
        *buffer = '\0';
        return -1;
    }
    return 0;
}

int ESysUtil::ScanIniValue(const char *section, const char *key, const char *defaultValue, char *buffer,
                           std::size_t size, const char *file)
{
    if (!section || !key || !buffer || size == 0 || !file)
        return 0;
    // The default goes in first, so every way of not finding the value, including a missing file,
    // leaves it in the buffer; a name with no '/' is looked up under /etc/.
    ESysCopyText(buffer, size, defaultValue ? defaultValue : "");
    const std::string path = std::strchr(file, '/') ? std::string(file) : std::string("/etc/") + file;
    std::FILE *f = std::fopen(path.c_str(), "rt");
    if (!f)
        return static_cast<int>(std::strlen(buffer));
    const std::size_t sectionLength = std::strlen(section);
    const std::size_t keyLength = std::strlen(key);
    bool inSection = false;
    char line[1025];
    while (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (line[0] == '[') {
            // Only the section's own length is compared after '[', so the closing bracket is not
            // checked. Once inside the section, the first header that does not match ends the
            // search.
            const bool match = std::strncmp(line + 1, section, sectionLength) == 0;
            if (inSection && !match)
                break;
            inSection = inSection || match;
            continue;
        }
        // The key must be followed directly by '=', so blanks around it make the line fail to
        // match; the first matching line wins.
        if (inSection && std::strncmp(line, key, keyLength) == 0 && line[keyLength] == '=') {
            ESysCopyText(buffer, size, line + keyLength + 1);
            break;
        }
    }
    std::fclose(f);
    return static_cast<int>(std::strlen(buffer));
}

std::string ESysUtil::PercentEncodeText(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsSafeForPercent(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}
