// ETagMessage: a line looks like <CTICMD><REQUEST>LINEOPEN</REQUEST><LINEID>0x00000003</LINEID><ID>0x00000007</ID></CTICMD>
#include "telephony/cti/ETagMessage.h"

#include "telephony/util/ESysUtil.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Days between 1 Jan 1970 and the given civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day falls at the end of the counting year and
    // January and February belong to the year before. 1 Jan 1970 gives 0, and 30 Dec 1899 gives
    // -25569.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Maps a day count from 1 Jan 1970 back to year, month and day, the inverse of DaysFromCivil; z =
// 0 gives 1970-01-01.
void CivilFromDays(long long z, int &y, int &m, int &d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Day number of OLE date 0.0. An OLE day count is a day number minus this value.
const long long kOleEpoch = DaysFromCivil(1899, 12, 30);
// OLE automation dates cover 1 Jan 100 to 31 Dec 9999.
const double kOleMin = static_cast<double>(DaysFromCivil(100, 1, 1) - kOleEpoch);
// Set one day past 31 Dec 9999 so that FormatDate's strict comparison still accepts every time of
// that last day.
const double kOleMax = static_cast<double>(DaysFromCivil(9999, 12, 31) - kOleEpoch) + 1.0;

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12. ParseDate checks the month before it calls this, so the table index stays in
// range.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Returns the value of one hex digit of either case, or -1 for any other character; every caller
// treats a negative result as "not a digit".
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// These are the bytes EscapeText copies unchanged; every other byte is written as '%' and two hex
// digits.
bool PassesUnescaped(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case 0x20: case 0x21: case 0x24: case 0x27: case 0x28: case 0x29: case 0x2A:
    case 0x2C: case 0x2D: case 0x2E: case 0x2F: case 0x3A: case 0x3F: case 0x40: case 0x5F:
        return true;
    default:
        return false;
    }
}

// Upper-case digits, shared by EscapeText and AddBytesField.
const char kHex[] = "0123456789ABCDEF";

} // namespace

// ---- encodings ----

std::string ETagMessage::EscapeText(std::string_view text)
{
    std::string out;
    // Reserves for the worst case, in which every byte becomes three characters.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (PassesUnescaped(c)) {
            out += ch;
        } else {
            out += '%';
            // The high nibble comes first, so byte 0xA7 becomes "%A7".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// A "%" that is not followed by two hex digits (also at the end of the text) is
// kept as it stands; nothing is read beyond the text.
std::string ETagMessage::UnescapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The scan resumes at the very next character after an undecoded '%'. "%%41" copies the
        // first '%' because "%4" is not a hex pair, then decodes "%41", giving "%A".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = HexDigit(text[i + 1]);
            const int lo = HexDigit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                // Skips the two digits just consumed; the loop's ++i then moves past the second.
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Reads from the last character backwards at four bits per digit, so only the last eight digits
// count: "1FFFFFFFF" gives 0xFFFFFFFF. Any non-hex character makes the result 0, and empty text
// also gives 0.
std::uint32_t ETagMessage::ParseHexNumber(std::string_view text)
{
    std::uint32_t sum = 0;
    unsigned shift = 0;
    for (auto it = text.rbegin(); it != text.rend(); ++it, shift += 4) {
        const int digit = HexDigit(*it);
        if (digit < 0)
            return 0;
        if (shift < 32)
            sum += static_cast<std::uint32_t>(digit) << shift;
    }
    return sum;
}

// As the C library's atol with a 32-bit long: white space, sign, digits; saturates.
std::int32_t ETagMessage::ParseDecimalNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Accumulates in 64 bits and caps at INT_MAX + 1, the magnitude of INT_MIN, so long digit
    // strings cannot overflow. Reading stops at the first non-digit, so "12ab" gives 12.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    // "-99999999999" gives INT_MIN, and "99999999999" gives INT_MAX through the cap below.
    if (negative)
        return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(value > INT_MAX ? INT_MAX : value);
}

std::string ETagMessage::FormatNumber(std::int32_t value)
{
    char buf[16];
    // Prints the two's-complement bits: -1 becomes "0xFFFFFFFF", which GetNumberField reads back
    // as -1.
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<std::uint32_t>(value));
    return buf;
}

std::string ETagMessage::FormatDate(double date)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // A NaN, infinite or out-of-range date leaves every part 0 and prints "00.00.0000 00:00:00".
    if (std::isfinite(date) && date >= kOleMin && date < kOleMax) {
        // The whole part counts days from 30 Dec 1899; the fraction is the time of
        // day also for dates before it (-1.25 is 29 Dec 1899, 06:00).
        double whole = 0;
        const double frac = std::fabs(std::modf(date, &whole));
        long long day = kOleEpoch + static_cast<long long>(whole);
        // Rounds to whole seconds. A fraction within half a second of midnight gives 86400, which
        // carries into the next day instead of printing 24:00:00.
        long long seconds = std::llround(frac * 86400.0);
        if (seconds >= 86400) {
            seconds -= 86400;
            ++day;
        }
        // For 2.5 the day is kOleEpoch + 2, which is 1 Jan 1900, and the time is 43200 s, so the
        // text is "01.01.1900 12:00:00".
        CivilFromDays(day, y, mo, d);
        h = static_cast<int>(seconds / 3600);
        mi = static_cast<int>(seconds / 60 % 60);
        s = static_cast<int>(seconds % 60);
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", d, mo, y, h, mi, s);
    return buf;
}

double ETagMessage::ParseDate(std::string_view text)
{
    const std::string value(text);
    int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
    // Fields that sscanf cannot read stay 0. A zero year, month or day then fails the range check
    // below.
    std::sscanf(value.c_str(), "%02d.%02d.%04d %02d:%02d:%02d", &d, &mo, &y, &h, &mi, &s);
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 ||
        h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return 0.0;
    const double days = static_cast<double>(DaysFromCivil(y, mo, d) - kOleEpoch);
    const double time = (h * 3600 + mi * 60 + s) / 86400.0;
    // Dates before 30 Dec 1899 take the time away from zero, mirroring FormatDate: "29.12.1899
    // 06:00:00" gives -1 - 0.25 = -1.25.
    return days < 0 ? days - time : days + time;
}

// ---- builder ----

void ETagMessage::AddElement(std::string &to, std::string_view name, std::string_view content)
{
    // Nothing is escaped here, so callers pass content that is already escaped text or hex.
    to += '<';
    to += name;
    to += '>';
    to += content;
    to += "</";
    to += name;
    to += '>';
}

void ETagMessage::AddTextField(std::string_view name, std::string_view value)
{
    // Fields collect in m_value until Finish wraps them.
    AddElement(m_value, name, EscapeText(value));
}

void ETagMessage::AddNumberField(std::string_view name, std::int32_t value)
{
    AddTextField(name, FormatNumber(value));
}

void ETagMessage::AddDateField(std::string_view name, double date)
{
    AddTextField(name, FormatDate(date));
}

void ETagMessage::AddBytesField(std::string_view name, const std::uint8_t *data, std::size_t length)
{
    // A field of kMaxBytesField bytes or more, or a null pointer with a nonzero length, is dropped
    // without notice. A length of 0 adds an empty element.
    if (length >= kMaxBytesField || (!data && length > 0))
        return;
    std::string hex;
    hex.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        hex += kHex[data[i] >> 4];
        hex += kHex[data[i] & 0x0F];
    }
    ESysUtil::OutputDebugString(hex + "\n");
    AddElement(m_value, name, hex);
}

const std::string &ETagMessage::Finish(std::string_view element)
{
    // The returned reference is to m_text, so it stays valid only while this object lives and is
    // left unchanged.
    AddElement(m_text, element, m_value);
    m_text += "\r\n";
    return m_text;
}

// ---- reader ----

void ETagMessage::Clear()
{
    // Empties both buffers so that a reused object starts a new line.
    m_value.clear();
    m_text.clear();
}

void ETagMessage::AppendText(const char *line)
{
    if (line)
        AppendText(std::string_view(line));
}

void ETagMessage::AppendText(std::string_view line)
{
    // Removes CR and LF wherever they appear, so the line ending that Finish adds never reaches a
    // value read by FindField.
    m_text.reserve(m_text.size() + line.size());
    for (const char c : line)
        if (c != '\r' && c != '\n')
            m_text += c;
}

std::optional<std::string> ETagMessage::ExtractElement(ETagMessage &inner)
{
    // The name runs from the first '<' to the next '>'. "<>" or a name longer than kMaxNameLength
    // gives nullopt.
    const std::size_t open = m_text.find('<');
    if (open == std::string::npos)
        return std::nullopt;
    const std::size_t close = m_text.find('>', open + 1);
    if (close == std::string::npos || close == open + 1 || close - open - 1 > kMaxNameLength)
        return std::nullopt;
    m_element = m_text.substr(open + 1, close - open - 1);
    // Looks the name up again without unescaping, so inner gets the content still escaped and can
    // look up its own fields. If the closing tag is missing, nothing is appended.
    inner.AppendText(FindField(m_element, false));
    return m_element;
}

const std::string &ETagMessage::FindField(std::string_view name, bool unescape)
{
    // Cleared first so that every early return hands back an empty value.
    m_value.clear();
    if (name.empty() || name.size() > kMaxNameLength)
        return m_value;
    const std::string openTag = "<" + std::string(name) + ">";
    const std::string closeTag = "</" + std::string(name) + ">";
    // The two tags are searched independently from the start of the text. For "<A>1</a>" and name
    // "a", open is 0, from is 3, close is 4, and the value is "1".
    const std::size_t open = ESysUtil::StrStrNoCase(m_text, openTag);
    const std::size_t close = ESysUtil::StrStrNoCase(m_text, closeTag);
    if (open == std::string::npos || close == std::string::npos)
        return m_value;
    const std::size_t from = open + openTag.size();
    // A closing tag before the end of the opening one: the field counts as absent.
    if (close < from)
        return m_value;
    const std::string_view raw = std::string_view(m_text).substr(from, close - from);
    m_value = unescape ? UnescapeText(raw) : std::string(raw);
    return m_value;
}

std::int32_t ETagMessage::GetNumberField(std::string_view name, std::int32_t defaultValue)
{
    const std::string &value = FindField(name, true);
    if (value.empty())
        return defaultValue;
    // Only a leading "0x" or "0X" selects hex, and its bits are read as signed: "0xFFFFFFFF" gives
    // -1. Any other non-empty text is read as decimal, so "abc" gives 0, not defaultValue.
    if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
        return static_cast<std::int32_t>(ParseHexNumber(std::string_view(value).substr(2)));
    return ParseDecimalNumber(value);
}

double ETagMessage::GetDateField(std::string_view name)
{
    return ParseDate(FindField(name, true));
}

int ETagMessage::GetBytesField(std::string_view name, std::uint8_t *buffer, std::size_t &length)
{
    const std::string &value = FindField(name, true);
    ESysUtil::OutputDebugString(value + "\n");
    // A null buffer counts as zero capacity: nothing is written, length becomes 0, and the call
    // returns -1 whenever the field holds at least one pair.
    const std::size_t capacity = buffer ? length : 0;
    // An odd last character is ignored, and a non-hex pair is stored as 0. "0A1" with capacity 4
    // stores 0x0A, sets length to 1 and returns 0.
    const std::size_t pairs = value.size() / 2;
    std::size_t stored = 0;
    for (; stored < pairs && stored < capacity; ++stored) {
        const int hi = HexDigit(value[2 * stored]);
        const int lo = HexDigit(value[2 * stored + 1]);
        buffer[stored] = hi < 0 || lo < 0 ? 0 : static_cast<std::uint8_t>(hi * 16 + lo);
    }
    length = stored;
    return pairs > capacity ? -1 : 0;
}

std::string ETagMessage::GetTextField(std::string_view name, std::size_t maxChars)
{
    const std::string &value = FindField(name, true);
    const std::size_t nul = value.find('\0');
    // find gives npos when there is no NUL, so the minimum then falls to maxChars or the size.
    return value.substr(0, std::min({nul, maxChars, value.size()}));
}
