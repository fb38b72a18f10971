// The charset of each mail text.
#include "desk/mail/MimeCodePage.h"

#include <gtest/gtest.h>

using namespace mime;

// The requested charset is kept when it holds the text. Latin-1 text needing characters that only
// Windows-1252 holds is relabelled windows-1252. Text the requested set cannot hold, including a
// C1 control, goes out as UTF-8. An empty or unknown name falls back to ISO-8859-1, and a kept
// label keeps the case it was given in.
TEST(MimeCodePage, TextGoesOutUnderTheLabelOfItsBytes)
{
    const QString latin = QString::fromUtf8("Grüße");
    const QString euro = QString::fromUtf8("Grüße €");
    const QString polish = QString::fromUtf8("Łódź €");
    const QString cyrillic = QString::fromUtf8("Привет");
    struct Row {
        const char *name;
        QString text;
        const char *charSet;
        const char *label;
        QByteArray bytes;
    } rows[] = {
        {"latin1-as-given", latin, "iso-8859-1", "iso-8859-1", "Gr\xfc\xdf" "e"},
        {"latin1-capitals", latin, "ISO-8859-1", "ISO-8859-1", "Gr\xfc\xdf" "e"},
        {"euro-under-latin1-is-1252", euro, "ISO-8859-1", "windows-1252", "Gr\xfc\xdf" "e \x80"},
        {"quotes-under-latin1-are-1252", QString::fromUtf8("„Zitat“ –"), "iso-8859-1", "windows-1252", "\x84Zitat\x93 \x96"},
        {"outside-1252-is-utf8", polish, "iso-8859-1", "UTF-8", "\xc5\x81\xc3\xb3" "d\xc5\xba \xe2\x82\xac"},
        {"c1-control-is-utf8", QString(QChar(0x81)), "iso-8859-1", "UTF-8", "\xc2\x81"},
        {"windows-1252-named", euro, "windows-1252", "windows-1252", "Gr\xfc\xdf" "e \x80"},
        {"windows-1252-fits-latin1", latin, "windows-1252", "windows-1252", "Gr\xfc\xdf" "e"},
        {"empty-name-is-latin1", latin, "", "ISO-8859-1", "Gr\xfc\xdf" "e"},
        {"unknown-name-is-latin1", latin, "x-no-such-charset", "ISO-8859-1", "Gr\xfc\xdf" "e"},
        {"unknown-name-euro-is-1252", euro, "x-no-such-charset", "windows-1252", "Gr\xfc\xdf" "e \x80"},
        {"utf8-as-given", euro, "utf-8", "utf-8", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"},
        {"utf8-ascii", QStringLiteral("plain"), "UTF-8", "UTF-8", "plain"},
        {"latin9-euro", euro, "ISO-8859-15", "ISO-8859-15", "Gr\xfc\xdf" "e \xa4"},
        {"latin2-polish", QString::fromUtf8("Łódź"), "ISO-8859-2", "ISO-8859-2", "\xa3\xf3" "d\xbc"},
        {"latin2-cannot-hold-euro", polish, "ISO-8859-2", "UTF-8", "\xc5\x81\xc3\xb3" "d\xc5\xba \xe2\x82\xac"},
        {"koi8r-cyrillic", cyrillic, "KOI8-R", "KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4"},
        {"koi8r-cannot-hold-umlaut", latin, "KOI8-R", "UTF-8", "Gr\xc3\xbc\xc3\x9f" "e"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const MailCharset charset = MailCharset::ForText(row.text, QString::fromLatin1(row.charSet));
        // label and encode both come from the same chosen charset, so the bytes always match the
        // label that will be sent with them.
        EXPECT_EQ(charset.label(), QString::fromLatin1(row.label));
        EXPECT_EQ(charset.encode(row.text), row.bytes);
    }
}

TEST(MimeCodePage, ByteLengthsPerCharacter)
{
    const QString text = QString::fromUtf8("aä€😀");
    // byteLengths gives one entry per UTF-16 unit: the emoji's surrogate pair gives 4 for its
    // first unit and 0 for its second, so the list has five entries for four characters.
    EXPECT_EQ(MailCharset::ForText(text, QStringLiteral("UTF-8")).byteLengths(text), (QList<int>{1, 2, 3, 4, 0}));
    const QString latin = QString::fromUtf8("aä€");
    // Each of the three characters takes one byte under the charset chosen for this text.
    EXPECT_EQ(MailCharset::ForText(latin, QStringLiteral("iso-8859-1")).byteLengths(latin), (QList<int>{1, 1, 1}));
}

// Is8Bit flags any byte above 126, so DEL at 127 counts and the tilde at 126 does not.
TEST(MimeCodePage, Is8BitLooksAtBytesAbove126)
{
    EXPECT_FALSE(Is8Bit("plain text ~"));
    EXPECT_TRUE(Is8Bit("\x7f"));
    EXPECT_TRUE(Is8Bit("a\xe4"));
}
