// Decodes the MX answer; every read is bounded by the bytes received.
#include "desk/mail/MxAnswer.h"

#include "desk/mail/DnsQuery.h"

#include <algorithm>

namespace mail {

namespace {

// Reads a big-endian 16-bit value at pos and moves pos past it only on success; it fails without
// touching pos or out when pos is negative or fewer than two bytes remain. For example, bytes 0x01
// 0x02 give 258.
bool read16(QByteArrayView b, int &pos, std::uint16_t &out)
{
    if (pos < 0 || pos + 2 > b.size())
        return false;
    out = std::uint16_t((std::uint8_t(b[pos]) << 8) | std::uint8_t(b[pos + 1]));
    pos += 2;
    return true;
}

// Folds only the ASCII capitals and leaves every other byte as it is, so question names compare
// without regard to letter case.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

} // namespace

int answerCount(QByteArrayView answer)
{
    // ANCOUNT sits in bytes 6 and 7 of the header, after ID, flags and QDCOUNT.
    int pos = 6;
    std::uint16_t n = 0;
    return read16(answer, pos, n) ? n : 0;
}

bool answersQuery(QByteArrayView answer, QByteArrayView query)
{
    // The question is compared byte by byte below, so the answer must be at least as long as the
    // whole query.
    if (query.size() < kDnsHeaderSize || answer.size() < query.size())
        return false;
    if (answer[0] != query[0] || answer[1] != query[1])
        return false;
    // The QR bit must be set: a copy of our own query is not a response.
    if (!(std::uint8_t(answer[2]) & 0x80))
        return false;
    // QDCOUNT must be exactly 1.
    if (answer[4] != 0 || answer[5] != 1)
        return false;
    for (int i = kDnsHeaderSize; i < query.size(); ++i)
        if (lower(answer[i]) != lower(query[i]))
            return false;
    return true;
}

std::optional<QString> ReadDomainName(QByteArrayView b, int &pos)
{
    QString text;
    int at = pos;
    // end is set only once, by the first pointer or by the closing zero, so pos lands after this
    // name's own bytes. For example, "mail" at offset 12 followed by a pointer at offset 17 gives
    // pos 19, whatever the pointer's target holds.
    int end = -1;   // where pos goes once a pointer has been followed
    int hops = 0;
    for (;;) {
        if (at < 0 || at >= b.size())
            return std::nullopt;
        const std::uint8_t len = std::uint8_t(b[at]);
        if (len == 0) {
            if (end < 0)
                end = at + 1;
            break;
        }
        if ((len & 0xC0) == 0xC0) {
            // Counting hops caps a chain of pointers that points back into itself: the 33rd hop
            // fails the name.
            if (at + 2 > b.size() || ++hops > kMaxPointerHops)
                return std::nullopt;
            if (end < 0)
                end = at + 2;
            at = ((len & 0x3F) << 8) | std::uint8_t(b[at + 1]);
            continue;
        }
        if (at + 1 + len > b.size())
            return std::nullopt;
        text += QString::fromLatin1(b.data() + at + 1, len);
        at += 1 + len;
        // The dot goes in only when another label or a pointer follows, so the text never ends in
        // a dot.
        if (at < b.size() && b[at] != 0)
            text += u'.';
    }
    // pos is assigned only here, so a failed read leaves the caller's position unchanged.
    pos = end;
    return text;
}

void SortMXList(QList<MxRecord> &list)
{
    // stable_sort keeps exchangers with equal preference in the order the answer listed them.
    std::stable_sort(list.begin(), list.end(),
                     [](const MxRecord &a, const MxRecord &b) { return a.preference < b.preference; });
}

MxAnswer ParseMXAnswers(QByteArrayView b, int count)
{
    MxAnswer out;
    int pos = kDnsHeaderSize;
    std::uint16_t skip = 0;
    // Steps over the question's name, QTYPE and QCLASS; the two numbers are discarded.
    if (!ReadDomainName(b, pos) || !read16(b, pos, skip) || !read16(b, pos, skip)) {
        out.malformed = true;
        return out;
    }
    std::uint16_t bestPref = 0;
    for (int i = 0; i < count; ++i) {
        std::uint16_t type = 0, pref = 0;
        if (!ReadDomainName(b, pos) || !read16(b, pos, type)) {
            out.malformed = true;
            break;
        }
        // Type 15 is MX. The walk ends at the first record of any other type without marking the
        // answer malformed.
        if (type != 15)
            break;
        // Skips CLASS, TTL and RDLENGTH unchecked; the read16 that follows fails if this ran past
        // the end.
        pos += 8;   // CLASS, TTL, RDLENGTH
        const std::optional<QString> exchange = read16(b, pos, pref) ? ReadDomainName(b, pos) : std::nullopt;
        if (!exchange) {
            out.malformed = true;
            break;
        }
        // An exchanger whose name is blank is neither listed nor a candidate for best.
        if (exchange->trimmed().isEmpty())
            continue;
        // The first kept record always sets best, and a later record replaces it only with a
        // strictly lower preference. For example, preferences 20, 10, 10 make the second record
        // best.
        if (out.list.isEmpty() || pref < bestPref) {
            out.best = *exchange;
            bestPref = pref;
        }
        out.list.append({*exchange, pref});
    }
    // The list is sorted only after best is chosen; for the example above it ends up as 10, 10,
    // 20.
    SortMXList(out.list);
    return out;
}

} // namespace mail
