// The code-page check: which typed characters the databases cannot hold, and the message naming them.
#include "desk/config/CodePageText.h"

#include <gtest/gtest.h>

namespace {

// Each row lists the texts to check and the characters expected back, once each in order of first
// appearance: Ω occurs twice in "greek-and-cjk" yet is named once. U+0080, the undefined U+0081
// and U+009D, and the invisible U+200B all count as outside; so does an emoji beyond the BMP, as
// one character.
TEST(CodePageText, NamesEachCharacterOutsideWindows1252Once)
{
    const struct {
        const char *name;
        QStringList texts;
        QString outside;
    } rows[] = {
        {"ascii-and-latin1", {"Zeta AG", "Müller & Søn, 12 °C, ÿ"}, ""},
        {"windows-1252-extras", {"€ „quoted“ – — … ™ Œ ž Ÿ ƒ"}, ""},
        {"line-breaks-and-tabs", {"a\r\nb\tc"}, ""},
        {"greek-and-cjk", {"Zeta Ω 中", "Ω again"}, "Ω中"},
        {"undefined-c1-bytes", {QString(QChar(0x81)) + QChar(0x9D)}, QString(QChar(0x81)) + QChar(0x9D)},
        {"other-c1-controls", {QString(QChar(0x80))}, QString(QChar(0x80))},
        {"outside-the-bmp", {"ok 😀"}, "😀"},
        {"invisible", {QString("a") + QChar(0x200B) + "b"}, QString(QChar(0x200B))},
    };
    // The row name goes into the failure message, so a failing case can be identified.
    for (const auto &row : rows)
        EXPECT_EQ(CharactersOutsideCodePage(row.texts), row.outside) << row.name;
}

TEST(CodePageText, MessageGivesCharacterAndNumber)
{
    // An empty set gives no message at all. Otherwise each character is followed by its code point
    // in U+ form, separated by commas, with CR LF before the second sentence.
    EXPECT_EQ(OutsideCodePageMessage(QString()), QString());
    EXPECT_EQ(OutsideCodePageMessage(QStringLiteral("Ω😀")),
              "The database cannot store these characters: Ω (U+03A9), 😀 (U+1F600)\r\n"
              "Please replace or remove them.");
}

} // namespace
