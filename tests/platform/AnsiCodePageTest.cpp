// Windows-1252 by table: every byte there and back, "?" for the rest, and the check for it.
#include "platform/AnsiCodePage.h"

#include <gtest/gtest.h>

// Windows-1252 gives the euro sign and the low quotation mark the bytes 0x80 and 0x84, where
// Latin-1 has C1 controls, while ä and ÿ keep their Latin-1 numbers.
TEST(AnsiCodePage, Windows1252WithQuestionMarkForTheRest)
{
    EXPECT_EQ(ToAnsi(QString::fromUtf8("aä€„ÿ")), QByteArray("a\xe4\x80\x84\xff"));
    // Ł has no byte in the table, so it becomes "?" and the next character is unaffected.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("Łx")), QByteArray("?x"));
    EXPECT_EQ(ToAnsi(QString(QChar(0x1A))), QByteArray("\x1a"));
    EXPECT_EQ(FromAnsi("a\xe4\x80\x84\xff"), QString::fromUtf8("aä€„ÿ"));
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // All 256 bytes come back unchanged, including the positions Windows-1252 leaves undefined, so
    // decoding loses nothing.
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(AnsiCodePage, IsAnsiTextOnlyWhenNoCharacterBecomesAQuestionMark)
{
    struct Row {
        const char *name;
        QString text;
        bool ansi;
    } rows[] = {
        {"empty", QString(), true},
        {"ascii-with-question-mark", QStringLiteral("who?"), true},
        {"latin1-and-1252-letters", QString::fromUtf8("pässwörd €„Š"), true},
        {"undefined-1252-byte-keeps-its-number", QString(QChar(0x81)), true},
        {"polish-letter", QString::fromUtf8("pässŁ"), false},
        {"c1-euro-position", QString(QChar(0x80)), false},
        {"emoji", QString::fromUtf8("a😀"), false},
    };
    // U+0081 counts as ANSI because it goes back to byte 0x81, but U+0080 does not, because byte
    // 0x80 reads as the euro sign; a "?" already in the text is not a lost character.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsAnsiText(row.text), row.ansi);
    }
}
