// VaneHttpScan: the HTTP completion rules over a growing request, one look at each byte.
#include "telephony/net/VaneHttpScan.h"

#include <cctype>
#include <climits>

namespace {
constexpr std::string_view kLength = "Content-Length:", kExpect = "Expect: ", kContinue = "100-continue";
}

void VaneHttpScan::Finder::Update(const char* bytes, size_t used)
{
    if (Found() || used < m_from)
        return;
    // A match may have begun in the last bytes looked at before.
    const size_t overlap = m_text.size() - 1;
    // Rescanning the last size-1 bytes finds a match split across two updates. For CR LF CR LF,
    // with m_from 0 and 10 bytes scanned, the search restarts at 7.
    const size_t start = m_scanned > m_from + overlap ? m_scanned - overlap : m_from;
    const size_t at = std::string_view(bytes + start, used - start).find(m_text);
    if (at != std::string_view::npos)
        m_at = start + at;
    m_scanned = used;
}

void VaneHttpScan::Number::Feed(char c)
{
    // read counts every byte fed, so Update resumes right after the last one.
    ++read;
    const auto u = static_cast<unsigned char>(c);
    // Only spaces are skipped first, then any whitespace, one sign and the digits. The first other
    // byte ends the number.
    switch (phase) {
    case Blanks:
        if (c == ' ')
            return;
        phase = Spaces;
        [[fallthrough]];
    case Spaces:
        if (std::isspace(u))
            return;
        if (c == '+' || c == '-') {
            negative = c == '-';
            phase = Sign;
            return;
        }
        [[fallthrough]];
    case Sign:
        if (!std::isdigit(u)) {
            phase = Done;
            return;
        }
        phase = Digits;
        [[fallthrough]];
    case Digits:
        if (!std::isdigit(u)) {
            phase = Done;
            return;
        }
        digits = true;
        value = value * 10 + uint64_t(c - '0');
        if (value > uint64_t(LONG_MAX))
            value = uint64_t(LONG_MAX); // as strtol saturates
        return;
    case Done:
        return;
    }
}

size_t VaneHttpScan::ValueEnd(const Finder& terminator) const
{
    return terminator.Found() ? terminator.At() : m_used;
}

void VaneHttpScan::Update(const char* bytes, size_t used)
{
    m_used = used;
    for (Finder* f : {&m_version, &m_line, &m_blank, &m_length, &m_expect})
        f->Update(bytes, used);
    if (m_length.Found()) {
        // The value's CR is searched once, from the value's start, so an earlier CR in the request
        // does not end it.
        if (!m_bLengthEndStarted)
            m_lengthEnd.Restart(m_length.At() + kLength.size());
        m_bLengthEndStarted = true;
        m_lengthEnd.Update(bytes, used);
        const size_t end = ValueEnd(m_lengthEnd);
        // Feeds the number from where it stopped up to the value's end.
        for (size_t at = m_length.At() + kLength.size() + m_number.read; at < end && m_number.phase != Number::Done;
             ++at)
            m_number.Feed(bytes[at]);
    }
    if (m_expect.Found()) {
        if (!m_bExpectEndStarted)
            m_expectEnd.Restart(m_expect.At() + kExpect.size());
        m_bExpectEndStarted = true;
        m_expectEnd.Update(bytes, used);
        const size_t begin = m_expect.At() + kExpect.size();
        const size_t end = ValueEnd(m_expectEnd);
        // At most 13 value bytes are kept, enough to compare with 100-continue.
        for (; m_expectSeen < sizeof m_expectValue && begin + m_expectSeen < end; ++m_expectSeen)
            m_expectValue[m_expectSeen] = bytes[begin + m_expectSeen];
    }
}

bool VaneHttpScan::Complete() const
{
    // With a version the request needs its blank line, and without one its first CR LF is enough.
    if (!(m_version.Found() ? m_blank.Found() : m_line.Found()))
        return false;
    if (!m_blank.Found() || !m_length.Found())
        return true;
    const size_t begin = m_length.At() + kLength.size();
    if (ValueEnd(m_lengthEnd) <= begin)
        return true; // no value: no field
    // A value with no digits, or a negative non-zero one, counts as no length, while -0 means
    // zero.
    if (!m_number.digits || (m_number.negative && m_number.value != 0))
        return true;
    const uint64_t length = m_number.negative ? 0 : m_number.value;
    // The body starts after CR LF CR LF. With the blank line at 20 and 30 bytes used, there are 6
    // body bytes, short of a length of 10.
    return uint64_t(m_used - (m_blank.At() + 4)) >= length;
}

bool VaneHttpScan::ExpectContinue() const
{
    if (!m_expect.Found())
        return false;
    const size_t begin = m_expect.At() + kExpect.size();
    // The value must be exactly 12 bytes, matched without regard to case.
    if (ValueEnd(m_expectEnd) - begin != kContinue.size())
        return false;
    for (size_t i = 0; i < kContinue.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(m_expectValue[i])) != kContinue[i])
            return false;
    }
    return true;
}
