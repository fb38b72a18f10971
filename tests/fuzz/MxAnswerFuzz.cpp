// Fuzz target: the MX answer decoder, on any datagram and on answers built to be read back.
//
// Byte 0 even: the rest is a datagram as any server could send it; the decoder
// stays within it and keeps its promises (list by preference, best first).
// Byte 0 odd: the rest describes a question and MX records, which are written
// as a well-formed answer (names in part compressed to the question's); the
// decoder must give back exactly those records.
#include "desk/mail/DnsQuery.h"
#include "desk/mail/MxAnswer.h"
#include "tests/fuzz/FuzzInput.h"

#include <algorithm>

using namespace mail;

namespace {

void CheckPromises(const MxAnswer &answer)
{
    FUZZ_CHECK(std::is_sorted(answer.list.begin(), answer.list.end(),
                              [](const MxRecord &a, const MxRecord &b) { return a.preference < b.preference; }));
    FUZZ_CHECK(answer.best == (answer.list.isEmpty() ? QString() : answer.list.first().name));
    for (const MxRecord &r : answer.list)
        FUZZ_CHECK(!r.name.trimmed().isEmpty());
}

void AnyDatagram(const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    CheckPromises(ParseMXAnswers(view, answerCount(view)));
    CheckPromises(ParseMXAnswers(view, 0xFFFF));
    for (int start = 0; start <= int(bytes.size()); ++start) {
        int pos = start;
        if (ReadDomainName(view, pos))
            FUZZ_CHECK(pos > start && pos <= bytes.size());
        else
            FUZZ_CHECK(pos == start);
    }
}

// A host name of 1 to 4 labels, each 1 to 63 letters, digits or hyphens.
QString MakeName(fuzz::Input &in)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789-";
    QString name;
    const int labels = in.Byte() % 4 + 1;
    for (int l = 0; l < labels; ++l) {
        if (l)
            name += u'.';
        const int length = in.Byte() % 63 + 1;
        for (int i = 0; i < length; ++i)
            name += QChar::fromLatin1(kChars[in.Byte() % (sizeof kChars - 1)]);
    }
    return name;
}

void AppendWord(QByteArray &out, std::uint16_t value)
{
    out.append(char(value >> 8)).append(char(value & 0xFF));
}

void BuiltAnswer(fuzz::Input &in)
{
    const std::uint16_t id = in.Word();
    const QString domain = MakeName(in);
    const QByteArray query = buildMxQuery(id, domain);
    QByteArray answer = query;
    answer[2] = char(answer[2] | 0x80); // response

    QList<MxRecord> expected;
    int records = 0;
    const int count = in.Byte() % 8;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t shape = in.Byte();
        const std::uint16_t preference = in.Word();
        // The exchange alone, or a label before the question's name (a pointer to offset 12).
        const QString own = MakeName(in);
        QByteArray exchange = EncodeQName(own);
        QString name = own;
        if (shape & 1) {
            exchange.append(char(0xC0)).append(char(kDnsHeaderSize));
            name += u'.' + domain;
        } else {
            exchange.append(char(0));
        }
        answer.append(char(0xC0)).append(char(kDnsHeaderSize)); // owner: the question
        AppendWord(answer, 15);
        AppendWord(answer, 1);
        answer.append(QByteArray(4, '\1'));                     // TTL
        AppendWord(answer, std::uint16_t(2 + exchange.size()));
        AppendWord(answer, preference);
        answer.append(exchange);
        expected.append({name, preference});
        ++records;
    }
    // A record of another type ends the list: an MX behind it is not read.
    if (in.Byte() & 1) {
        answer.append(char(0xC0)).append(char(kDnsHeaderSize));
        AppendWord(answer, 1);
        AppendWord(answer, 1);
        answer.append(QByteArray(4, '\1'));
        AppendWord(answer, 4);
        answer.append("\x7f\0\0\x01", 4);
        answer.append(char(0xC0)).append(char(kDnsHeaderSize));
        AppendWord(answer, 15);
        AppendWord(answer, 1);
        answer.append(QByteArray(4, '\1'));
        AppendWord(answer, 5);
        AppendWord(answer, 0);
        answer.append("\1x\0", 3);
        records += 2;
    }
    answer[6] = char(records >> 8);
    answer[7] = char(records & 0xFF);

    FUZZ_CHECK(answersQuery(answer, query));
    QByteArray other = answer;
    other[1] = char(other[1] ^ 1);
    FUZZ_CHECK(!answersQuery(other, query));
    FUZZ_CHECK(answerCount(answer) == records);

    const MxAnswer got = ParseMXAnswers(answer, answerCount(answer));
    FUZZ_CHECK(!got.malformed);
    SortMXList(expected);
    FUZZ_CHECK(got.list == expected);
    CheckPromises(got);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input in(data, size);
    if (in.Byte() & 1) {
        BuiltAnswer(in);
    } else {
        AnyDatagram(in.Rest());
    }
    return 0;
}
