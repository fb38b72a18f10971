// The MSN configuration's plain helpers: greeting prefix, stored line breaks, the desk's MSN array.
#include "desk/config/MsnConfig.h"
#include "desk/config/MsnConfigClients.h"

#include <gtest/gtest.h>

namespace {

// Only an upper-case "$S" at the very start is a prefix, and the two characters after it are
// always taken as the size field, whatever they are. So "$S7Hello" reads "7H" as 7 and leaves
// "ello", and "$SxyHello" is sized with 0 and leaves "Hello".
TEST(MsnConfigGreeting, SplitReadsSizePrefix)
{
    const struct {
        const char *name;
        QString stored;
        bool sized;
        int size;
        QString text;
    } rows[] = {
        {"two-digit-size", "$S12Hello", true, 12, "Hello"},
        {"leading-zero", "$S09Hi", true, 9, "Hi"},
        {"no-prefix", "Hello $S12", false, 0, "Hello $S12"},
        {"lower-case-is-no-prefix", "$s12Hello", false, 0, "$s12Hello"},
        {"prefix-only", "$S", true, 0, ""},
        {"one-digit-then-text", "$S7Hello", true, 7, "ello"},
        {"no-number", "$SxyHello", true, 0, "Hello"},
        {"empty", "", false, 0, ""},
    };
    for (const auto &row : rows) {
        const GreetingEditor g = SplitGreetingMsg(row.stored);
        EXPECT_EQ(g.sized, row.sized) << row.name;
        EXPECT_EQ(g.size, row.size) << row.name;
        EXPECT_EQ(g.text, row.text) << row.name;
    }
}

// The size is written as two digits, so 9 becomes "09". Without sized, the size is dropped. The
// round trip shows that splitting consumes only the first prefix, so text that itself starts with
// "$S12" comes back whole.
TEST(MsnConfigGreeting, JoinWritesTwoDigitsOnlyWhenSized)
{
    EXPECT_EQ(JoinGreetingMsg(true, 9, "Hi"), "$S09Hi");
    EXPECT_EQ(JoinGreetingMsg(true, 48, ""), "$S48");
    EXPECT_EQ(JoinGreetingMsg(false, 24, "Hi"), "Hi");
    const GreetingEditor back = SplitGreetingMsg(JoinGreetingMsg(true, 3, "$S12 not a prefix"));
    EXPECT_EQ(back.size, 3);
    EXPECT_EQ(back.text, "$S12 not a prefix");
}

// Boxes show "\n" while storage uses "\r\n". The stored length counts each "\n" as two characters,
// so "a\nb" is 4.
TEST(MsnConfigText, LineBreaksAreStoredAsCrLf)
{
    EXPECT_EQ(MsnBoxText("a\r\nb\r\n"), "a\nb\n");
    EXPECT_EQ(MsnStoredText("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(MsnStoredText("a\r\nb"), "a\r\nb"); // never doubled
    EXPECT_EQ(MsnStoredLength(u"a\nb"), 4);
}

// The second argument is where the new MSN goes: equal to the size, it appends; smaller, it fills
// the entry at that position.
TEST(MsnConfigClients, NewMsnTakesTheListsLastEntry)
{
    std::vector<QString> msns{"1", "2"};
    StoreNewClientMsn(msns, 2, "3");
    EXPECT_EQ(msns, (std::vector<QString>{"1", "2", "3"}));
    // The list stops at an empty entry: the new MSN fills it.
    std::vector<QString> gap{"1", "", "9"};
    StoreNewClientMsn(gap, 1, "2");
    EXPECT_EQ(gap, (std::vector<QString>{"1", "2", "9"}));
}

// Entries after the removed one shift left up to the first empty entry, which leaves a second
// empty slot, and anything after that slot stays. Without an empty entry the vector shrinks by
// one.
TEST(MsnConfigClients, RemovingClosesTheGap)
{
    std::vector<QString> msns{"a", "b", "c"};
    RemoveClientMsn(msns, 0);
    EXPECT_EQ(msns, (std::vector<QString>{"b", "c"}));
    RemoveClientMsn(msns, 1);
    EXPECT_EQ(msns, (std::vector<QString>{"b"}));
    // Only the used part moves: up to and including the first empty entry.
    std::vector<QString> gap{"a", "b", "", "x"};
    RemoveClientMsn(gap, 0);
    EXPECT_EQ(gap, (std::vector<QString>{"b", "", "", "x"}));
    RemoveClientMsn(gap, 7); // out of range: nothing
    EXPECT_EQ(gap.size(), 4u);
}

// The result is the position of the last choice with the id, 0 when none matches, and -1 for an
// empty list.
TEST(MsnConfigCustomers, LastMatchingEntryElseTheFirst)
{
    const std::vector<CustomerChoice> customers{{-1, "<none>"}, {2, "B"}, {2, "B again"}, {3, "C"}};
    EXPECT_EQ(CustomerIndex(customers, -1), 0);
    EXPECT_EQ(CustomerIndex(customers, 2), 2);
    EXPECT_EQ(CustomerIndex(customers, 99), 0);
    EXPECT_EQ(CustomerIndex({}, 2), -1);
}

} // namespace
