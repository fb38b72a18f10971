// Tests of the printed message's line splitting and word wrapping, with one width unit per character.
#include "desk/core/PrintLayout.h"

#include <gtest/gtest.h>

namespace {

// Counts UTF-16 units, so maxWidth in these cases is a number of characters.
const TextWidth kChars = [](const QString &s) { return double(s.size()); };

// One wrapping case. name becomes the test's name, line is the input, and printed lists the
// expected lines.
struct WrapCase {
    const char *name;
    QString line;
    double maxWidth;
    QStringList printed;
};

class WrapPrintLineTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapPrintLineTest, BreaksAsTheDeskPrints) {
    const WrapCase &c = GetParam();
    EXPECT_EQ(WrapPrintLine(c.line, kChars, c.maxWidth), c.printed);
}

// In the cases, a break falls at the last blank that fits: "one two three four" at 10 gives "one
// two" and "three four". Blanks at the start of a continuation are dropped. A word longer than the
// line is cut between characters, and a character wider than the line still prints alone.
INSTANTIATE_TEST_SUITE_P(Cases, WrapPrintLineTest,
    testing::Values(WrapCase{"Empty", "", 10, {""}},
        WrapCase{"FitsWithItsLeadingBlanks", "  ab cd", 10, {"  ab cd"}},
        WrapCase{"ExactlyTheWidth", "abcde fghi", 10, {"abcde fghi"}},
        WrapCase{"AtTheLastBlankThatFits", "one two three four", 10, {"one two", "three four"}},
        WrapCase{"ContinuationLosesItsBlanks", "one two   three", 8, {"one two ", "three"}},
        WrapCase{"InnerBlanksStay", "a  b  c  d  e", 7, {"a  b  c", "d  e"}},
        WrapCase{"WordCutBetweenCharacters", "abcdefghijklmnopqrstuvwxy", 10,
            {"abcdefghij", "klmnopqrst", "uvwxy"}},
        WrapCase{"OnlyBlankFirstPrintsEverything", " abcdefghijkl", 10, {"abcdefghij", "kl"}},
        WrapCase{"LongWordAfterShortOne", "ab cdefghijklmn", 5, {"ab", "cdefg", "hijkl", "mn"}},
        WrapCase{"CharacterWiderThanTheLineIsNotLost", "abc", 0.5, {"a", "b", "c"}},
        WrapCase{"TrailingBlanksDoNotPrintALine", "abcdefgh   ", 8, {"abcdefgh"}}),
    [](const testing::TestParamInfo<WrapCase> &info) { return std::string(info.param.name); });

TEST(SplitPrintText, SplitsAtEveryLineBreak) {
    // CR LF, a lone LF and a lone CR each end one line, and empty lines are kept. Empty text gives
    // a single empty line.
    EXPECT_EQ(SplitPrintText("first\r\n\r\nthird"), (QStringList{"first", "", "third"}));
    // The note box gives LF alone, inside a template that breaks with CR LF.
    EXPECT_EQ(SplitPrintText("one\ntwo\r\nthree\rfour\n\nsix"),
        (QStringList{"one", "two", "three", "four", "", "six"}));
    EXPECT_EQ(SplitPrintText(""), QStringList{""});
}

TEST(WrapPrintLine, KeepsSurrogatePairsWhole) {
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    // Here width counts code points. At 3, "ab" plus the face fits, and the surrogate pair is
    // never split across lines.
    const TextWidth perCharacter = [](const QString &s) { return double(s.toUcs4().size()); };
    EXPECT_EQ(WrapPrintLine("ab" + face + "cd", perCharacter, 3), (QStringList{"ab" + face, "cd"}));
}

} // namespace
