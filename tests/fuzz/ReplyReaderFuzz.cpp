// Fuzz target: SMTP and POP3 replies come out the same whatever pieces the bytes arrive in.
//
// Byte 0 picks the mode (bit 0: POP3), byte 1 the piece size; the rest is
// what the server sent.
#include "desk/mail/ReplyReader.h"
#include "tests/fuzz/FuzzInput.h"

#include <QStringList>

using mail::ReplyReader;

namespace {

QStringList FeedInPieces(ReplyReader::Mode mode, const QByteArray &bytes, qsizetype piece)
{
    ReplyReader reader;
    reader.setMode(mode);
    QStringList replies;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        replies += reader.feed(bytes.mid(at, piece));
    return replies;
}

bool EndsSmtpReply(const QString &line)
{
    if (line.size() == 3)
        return line[0].isDigit() && line[1].isDigit() && line[2].isDigit();
    return line.size() >= 4 && line[3] == u' ';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input in(data, size);
    const auto mode = (in.Byte() & 1) ? ReplyReader::Mode::Pop3 : ReplyReader::Mode::Smtp;
    const qsizetype piece = qsizetype(in.Byte()) + 1;
    const QByteArray bytes = in.Rest();

    const QStringList whole = FeedInPieces(mode, bytes, qMax<qsizetype>(bytes.size(), 1));
    FUZZ_CHECK(FeedInPieces(mode, bytes, piece) == whole);
    FUZZ_CHECK(FeedInPieces(mode, bytes, 1) == whole);

    // Every reply is complete: in SMTP its last line ends it and no line before does.
    for (const QString &reply : whole) {
        const QStringList lines = reply.split(QStringLiteral("\r\n"));
        if (mode == ReplyReader::Mode::Pop3) {
            FUZZ_CHECK(lines.size() == 1);
            continue;
        }
        FUZZ_CHECK(EndsSmtpReply(lines.last()));
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            FUZZ_CHECK(!EndsSmtpReply(lines[i]));
    }

    // clear() forgets a half-received reply.
    ReplyReader reader;
    reader.setMode(mode);
    reader.feed(bytes);
    reader.clear();
    FUZZ_CHECK(reader.feed(bytes) == whole);
    return 0;
}
