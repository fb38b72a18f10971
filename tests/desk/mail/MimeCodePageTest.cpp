// Windows-1252 and the body's CharSet.
#include "desk/mail/MimeCodePage.h"

#include <gtest/gtest.h>

using namespace mime;

TEST(MimeCodePage, AnsiIsWindows1252WithQuestionMarkForTheRest)
{
    EXPECT_EQ(ToAnsi(QString::fromUtf8("aä€„ÿ")), QByteArray("a\xe4\x80\x84\xff"));
    EXPECT_EQ(ToAnsi(QString::fromUtf8("Łx")), QByteArray("?x"));
    // One character outside the plane, one "?".
    EXPECT_EQ(ToAnsi(QString::fromUtf8("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(ToAnsi(QString(QChar(0x1A))), QByteArray("\x1a"));
    EXPECT_EQ(FromAnsi("a\xe4\x80\x84\xff"), QString::fromUtf8("aä€„ÿ"));
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(MimeCodePage, BodyGoesOutInTheNamedCodePage)
{
    const QString body = QString::fromUtf8("Grüße €");
    struct Row {
        const char *charSet;
        QByteArray bytes;
    } rows[] = {
        {"iso-8859-1", "Gr\xfc\xdf" "e \x80"},
        {"ISO-8859-1", "Gr\xfc\xdf" "e \x80"},
        {"windows-1252", "Gr\xfc\xdf" "e \x80"},
        {"", "Gr\xfc\xdf" "e \x80"},
        {"x-no-such-charset", "Gr\xfc\xdf" "e \x80"},
        {"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"},
        {"utf-8", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"},
        {"ISO-8859-15", "Gr\xfc\xdf" "e \xa4"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.charSet);
        EXPECT_EQ(EncodeInCharSet(body, QString::fromLatin1(row.charSet)), row.bytes);
    }
}

TEST(MimeCodePage, Is8BitLooksAtBytesAbove126)
{
    EXPECT_FALSE(Is8Bit("plain text ~"));
    EXPECT_TRUE(Is8Bit("\x7f"));
    EXPECT_TRUE(Is8Bit("a\xe4"));
    EXPECT_FALSE(Is8Bit(EncodeInCharSet(QStringLiteral("ascii"), QStringLiteral("UTF-8"))));
    EXPECT_TRUE(Is8Bit(EncodeInCharSet(QString::fromUtf8("ä"), QStringLiteral("UTF-8"))));
}
