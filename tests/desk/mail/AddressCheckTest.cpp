// Address, domain and dotted-quad checks and the list helpers.
#include "desk/mail/AddressCheck.h"

#include <gtest/gtest.h>

using namespace mail;

// One table row: the text under test and the verdict expected for it.
struct Verdict {
    const char *text;
    bool valid;
};

class EmailAddress : public testing::TestWithParam<Verdict> {};
// The streamed text names the failing row in the test output.
TEST_P(EmailAddress, Judged) { EXPECT_EQ(IsValidEmailAddress(GetParam().text), GetParam().valid) << GetParam().text; }
INSTANTIATE_TEST_SUITE_P(Table, EmailAddress, testing::Values(
    Verdict{"user@example.com", true},
    Verdict{"@example.com", true},               // the local part is not examined
    Verdict{"a@b@example.com", false},
    Verdict{"example.com", false},
    Verdict{"user@localhost", false},            // one label
    Verdict{"user@example.om", true},
    Verdict{"user@EXAMPLE.De", true},
    Verdict{"user@example.c", true},             // a fragment of the list text
    Verdict{"user@example.", true},              // an empty last label is found at once
    Verdict{"user@example.xyz", false},
    Verdict{"user@ 192.168.1.5 ", true},
    Verdict{"user@240.1.1.1", false}));

class DottedQuad : public testing::TestWithParam<Verdict> {};
TEST_P(DottedQuad, Judged) { EXPECT_EQ(IsDottedQuad(GetParam().text), GetParam().valid) << GetParam().text; }
INSTANTIATE_TEST_SUITE_P(Table, DottedQuad, testing::Values(
    Verdict{"239.255.255.255", true},
    Verdict{"240.1.1.1", false},
    Verdict{"1.2.3.256", false},
    Verdict{"1.2.x.4", false},
    Verdict{"1.2.3", false},
    Verdict{"1.2.3.4.5", false},
    Verdict{"1.2. 3.4", false},                  // decimal digits only
    Verdict{"1.2.1e2.4", false},
    Verdict{"1.2.+3.4", false},
    Verdict{"1..3.4", false}));

// The test reads the 32-bit result byte by byte in memory order, so the first number must sit in
// the first byte.
TEST(IPToLong, FirstNumberInTheLowestByte)
{
    const std::int32_t v = IPToLong("192.168.1.5");
    const auto *b = reinterpret_cast<const unsigned char *>(&v);
    EXPECT_EQ(b[0], 192);
    EXPECT_EQ(b[1], 168);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(b[3], 5);
    // 200 in the fourth place sets the sign bit, so the fourth number lands in the top byte. Only
    // three numbers give 0.
    EXPECT_LT(IPToLong("1.2.3.200"), 0);
    EXPECT_EQ(IPToLong("1.2.3"), 0);
    // 257 keeps only its lowest 8 bits, 1, in the first byte.
    EXPECT_EQ(IPToLong("257.0.0.0"), 1);   // only the lowest 8 bits count
}

TEST(IsValidDomain, Cases)
{
    // Empty and blank text fail, surrounding blanks are trimmed, and case is ignored. A single
    // label such as "com" fails.
    EXPECT_FALSE(IsValidDomain(""));
    EXPECT_FALSE(IsValidDomain("   "));
    EXPECT_TRUE(IsValidDomain(" mail.example.ORG "));
    EXPECT_FALSE(IsValidDomain("com"));
}

TEST(Lists, SplitAndClean)
{
    // Empty text gives no items, while a trailing separator gives a trailing empty item. The
    // separator matches regardless of case ("X" splits on "x"). An empty separator returns the
    // whole text as one item.
    EXPECT_TRUE(splitList("", ";").isEmpty());
    EXPECT_EQ(splitList("a;b;", ";"), (QStringList{"a", "b", ""}));
    EXPECT_EQ(splitList("aXbxc", "x"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(splitList("a;b", ""), QStringList{"a;b"});
    // CleanListItems changes the list in place: it trims blanks and tabs at the ends and removes
    // CR and LF inside an item.
    QStringList l{"  a@b.com ", "c@\r\nd.com", "\te@f.com"};
    CleanListItems(l);
    EXPECT_EQ(l, (QStringList{"a@b.com", "c@d.com", "e@f.com"}));
}

TEST(Lists, UnsafeAddressCharacters)
{
    EXPECT_FALSE(hasUnsafeAddressChars("user@example.com"));
    // CR, LF, angle brackets and a NUL character each mark an address as unsafe.
    for (const char *bad : {"a@b.com\r", "a@b.com\nRCPT TO: x", "a>@b.com", "<a@b.com"})
        EXPECT_TRUE(hasUnsafeAddressChars(bad)) << bad;
    EXPECT_TRUE(hasUnsafeAddressChars(QString("a@b.com") + QChar(0)));
}
