// Decoder of a DNS answer to the MX query: buffer in, exchanger out.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace mail {

struct MxRecord {
    QString name;
    std::uint16_t preference = 0;
    bool operator==(const MxRecord &) const = default;
};

struct MxAnswer {
    QString best;            // lowest preference; the earlier record on a tie
    QList<MxRecord> list;    // every exchanger, by ascending preference
    bool malformed = false;  // the walk met bytes past the end or a pointer loop
};

// Compression pointers followed at most this often in one name.
constexpr int kMaxPointerHops = 32;

// True when the datagram is the response to this query: same id, the
// response flag, one question equal to ours (letters without regard to case).
bool answersQuery(QByteArrayView answer, QByteArrayView query);

// ANCOUNT of a datagram; 0 when it is shorter than a header.
int answerCount(QByteArrayView answer);

// Reads the name at pos (labels joined with ".", no trailing dot) and moves
// pos behind its own bytes. Empty when it runs past the buffer or loops.
std::optional<QString> ReadDomainName(QByteArrayView answer, int &pos);

// Walks the question and count answer records; stops at the first record
// that is no MX.
MxAnswer ParseMXAnswers(QByteArrayView answer, int count);

// Stable sort by ascending preference.
void SortMXList(QList<MxRecord> &list);

} // namespace mail
