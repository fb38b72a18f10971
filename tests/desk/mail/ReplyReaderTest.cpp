// Replies are whole lines and whole multi-line replies, however the bytes arrive.
#include "desk/mail/ReplyReader.h"

#include <gtest/gtest.h>

using mail::ReplyReader;

TEST(ReplyReader, SmtpReplyEndsAtBlankOrBareCode)
{
    ReplyReader r;
    // Lines whose code is followed by "-" continue the reply, so nothing is returned until a
    // closing line arrives.
    EXPECT_EQ(r.feed("250-one\r\n250-AUTH LOGIN\r\n"), QStringList{});
    // One feed can finish two replies. The lines of a reply stay joined by CR LF, and only the
    // last line end is dropped.
    EXPECT_EQ(r.feed("250 end\r\n220 next\r\n"), (QStringList{"250-one\r\n250-AUTH LOGIN\r\n250 end", "220 next"}));
    // A bare code with no text after it also ends a reply.
    EXPECT_EQ(r.feed("354\r\n"), QStringList{"354"});
}

TEST(ReplyReader, PiecesAreJoined)
{
    ReplyReader r;
    const QByteArray whole = "550 5.7.1 Sender refused\r\n";
    QStringList got;
    for (char c : whole)
        got += r.feed(QByteArray(1, c));
    EXPECT_EQ(got, QStringList{"550 5.7.1 Sender refused"});
    EXPECT_EQ(r.feed("25"), QStringList{});
    // A CR alone does not end the line; only the LF that follows does.
    EXPECT_EQ(r.feed("0 OK\r"), QStringList{});
    EXPECT_EQ(r.feed("\n"), QStringList{"250 OK"});
}

TEST(ReplyReader, Pop3LinesAreRepliesEach)
{
    ReplyReader r;
    r.setMode(ReplyReader::Mode::Pop3);
    // The trailing "+O" has no line end and stays held.
    EXPECT_EQ(r.feed("+OK Dovecot ready.\r\n+OK\r\n-ERR [AUTH] Authentication failed.\r\n+O"),
              (QStringList{"+OK Dovecot ready.", "+OK", "-ERR [AUTH] Authentication failed."}));
    // clear drops the held "+O", so "K" alone becomes the next reply.
    r.clear();
    EXPECT_EQ(r.feed("K\r\n"), QStringList{"K"});
}

TEST(ReplyReader, Pop3MultiLineReplyWhenAnnounced)
{
    ReplyReader r;
    r.setMode(ReplyReader::Mode::Pop3);
    r.expectMultiLine();
    EXPECT_EQ(r.feed("+OK\r\nCAPA\r\nSTLS\r\n"), QStringList{});
    // The closing "." line stays in the reply, and the next "+OK" is a single line again: the
    // announcement covers one reply.
    EXPECT_EQ(r.feed(".\r\n+OK Begin TLS\r\n"), (QStringList{"+OK\r\nCAPA\r\nSTLS\r\n.", "+OK Begin TLS"}));
    // A refusal is one line.
    r.expectMultiLine();
    EXPECT_EQ(r.feed("-ERR unknown command\r\n+OK\r\n"), (QStringList{"-ERR unknown command", "+OK"}));
}

// A server cannot make the reader hold more than a line or a reply's bound.
TEST(ReplyReader, LinesAndRepliesAreBounded)
{
    // Four bytes of code and space, kMaxLine - 6 letters and CR LF make exactly kMaxLine bytes, so
    // the bound counts the line end.
    const QByteArray longest = "250 " + QByteArray(ReplyReader::kMaxLine - 6, 'x') + "\r\n";
    struct Row {
        const char *name;
        ReplyReader::Mode mode;
        QByteArray piece;
        int repeat;
        bool tooLong;
    } rows[] = {
        {"longest-line-taken", ReplyReader::Mode::Smtp, longest, 1, false},
        {"one-byte-more", ReplyReader::Mode::Smtp, "2" + longest, 1, true},
        {"no-line-end", ReplyReader::Mode::Smtp, QByteArray(100, 'x'), 1000, true},
        {"endless-continuation-lines", ReplyReader::Mode::Smtp, "250-" + QByteArray(60, 'x') + "\r\n", 10000, true},
        {"many-whole-replies", ReplyReader::Mode::Smtp, "250 " + QByteArray(60, 'x') + "\r\n", 10000, false},
        {"pop3-no-line-end", ReplyReader::Mode::Pop3, QByteArray(100, '+'), 1000, true},
        {"pop3-many-lines", ReplyReader::Mode::Pop3, "+OK " + QByteArray(60, 'x') + "\r\n", 10000, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ReplyReader r;
        r.setMode(row.mode);
        int replies = 0;
        // Feeding stops as soon as a bound is hit. The rows that stay within bounds must return
        // one reply per piece fed.
        for (int i = 0; i < row.repeat && !r.tooLong(); ++i)
            replies += int(r.feed(row.piece).size());
        EXPECT_EQ(r.tooLong(), row.tooLong);
        if (!row.tooLong) {
            EXPECT_EQ(replies, row.repeat);
        }
        // Once too long, nothing more is read.
        EXPECT_EQ(r.feed("250 OK\r\n").isEmpty(), row.tooLong);
    }
}
