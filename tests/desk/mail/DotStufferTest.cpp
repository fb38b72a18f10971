// Dot-stuffing of the message text as it goes to the socket, in whatever pieces.
#include "desk/mail/DotStuffer.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

using namespace mime;

// A dot that starts a line is doubled exactly once. A line starts at the first byte ever passed
// and after an LF, with or without a CR before it, even when the break ends the previous piece. A
// dot inside a line, or one that merely starts a piece, stays single.
TEST(DotStuffer, StuffsEveryLineStartOnce)
{
    struct Row {
        const char *name;
        QByteArrayList pieces;
        QByteArray out;
    } rows[] = {
        {"first-byte", {".a\r\n"}, "..a\r\n"},
        {"after-crlf", {"a\r\n.b\r\n"}, "a\r\n..b\r\n"},
        {"lone-dot-line", {"a\r\n.\r\nb"}, "a\r\n..\r\nb"},
        {"two-dots", {"..\r\n"}, "...\r\n"},
        {"inside-line-kept", {"a.b\r\n"}, "a.b\r\n"},
        {"line-start-in-next-piece", {"a\r\n", ".b\r\n"}, "a\r\n..b\r\n"},
        {"crlf-split-across-pieces", {"a\r", "\n.b"}, "a\r\n..b"},
        {"dot-not-at-start-of-piece", {"a", ".b"}, "a.b"},
        {"bare-lf-ends-a-line-for-servers", {"a\n.b"}, "a\n..b"},
        // A uuencoded line of 14 bytes starts with its length character ".".
        {"uu-line", {"begin 600 f\r\n", ".86%L;&\\@=V]R;&0A(0``\r\n", "`\r\nend\r\n"},
         "begin 600 f\r\n..86%L;&\\@=V]R;&0A(0``\r\n`\r\nend\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh stuffer for each row, because whether a line has just ended carries over from
        // one piece to the next.
        DotStuffer stuffer;
        QByteArray out;
        for (const QByteArray &piece : row.pieces)
            out += stuffer.stuff(piece);
        EXPECT_EQ(out, row.out);
    }
}
