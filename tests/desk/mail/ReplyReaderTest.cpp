// Replies are whole lines and whole multi-line replies, however the bytes arrive.
#include "desk/mail/ReplyReader.h"

#include <gtest/gtest.h>

using mail::ReplyReader;

TEST(ReplyReader, SmtpReplyEndsAtBlankOrBareCode)
{
    ReplyReader r;
    EXPECT_EQ(r.feed("250-one\r\n250-AUTH LOGIN\r\n"), QStringList{});
    EXPECT_EQ(r.feed("250 end\r\n220 next\r\n"), (QStringList{"250-one\r\n250-AUTH LOGIN\r\n250 end", "220 next"}));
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
    EXPECT_EQ(r.feed("0 OK\r"), QStringList{});
    EXPECT_EQ(r.feed("\n"), QStringList{"250 OK"});
}

TEST(ReplyReader, Pop3LinesAreRepliesEach)
{
    ReplyReader r;
    r.setMode(ReplyReader::Mode::Pop3);
    EXPECT_EQ(r.feed("+OK Dovecot ready.\r\n+OK\r\n-ERR [AUTH] Authentication failed.\r\n+O"),
              (QStringList{"+OK Dovecot ready.", "+OK", "-ERR [AUTH] Authentication failed."}));
    r.clear();
    EXPECT_EQ(r.feed("K\r\n"), QStringList{"K"});
}
