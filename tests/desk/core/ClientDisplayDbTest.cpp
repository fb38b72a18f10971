// Loading a client and a language of the demo data into what the call window shows.
#include "desk/core/ClientDisplay.h"

#include "common/db/Connection.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class ClientDisplayDbTest : public ::testing::Test {
protected:
    // The demo dump is reset once for the whole suite, so every test reads the same demo rows. The
    // one test that inserts rows deletes them again.
    static void SetUpTestSuite() { test::TestDatabase::reset(test::Dump::Demo); }
    // Each test logs on with its own user connection. The rows it reads are the ones the suite
    // reset left.
    void SetUp() override { test::TestDatabase::connectUser(conn); }

    // Reduces a recipient list to its `selected` flags, in list order. `TypeBoxState` takes that
    // as its input.
    static std::vector<bool> ticks(const std::vector<ClientRecipient> &list)
    {
        std::vector<bool> out;
        for (const auto &r : list)
            out.push_back(r.selected);
        return out;
    }

    db::Connection conn;
};

TEST(SplitGreeting, SizePrefix)
{
    // Each row maps a stored greeting to the text and point size it should split into. A "$S"
    // prefix followed by two digits sets the size, so "$S16Good morning" gives "Good morning" at
    // 16. Anything else keeps the default of 24. The lowercase "$s16" is no prefix and stays in
    // the text whole. "$S00" and "$Sxx" are stripped but fall back to 24. "$S1" yields an empty
    // text at size 1.
    struct Row {
        const char *stored;
        const char *text;
        int size;
    } rows[] = {
        {"$S16Good morning", "Good morning", 16},
        {"Good morning", "Good morning", 24},
        {"$s16Good morning", "$s16Good morning", 24},
        {"$S08Hi", "Hi", 8},
        {"$S", "", 24},
        {"$S1", "", 1},
        {"$SxxHello", "Hello", 24},
        {"$S00Hello", "Hello", 24},
        {"", "", 24},
    };
    // Each failure message carries the stored string, so the failing row can be read off the test
    // output.
    for (const Row &row : rows) {
        const Greeting g = SplitGreeting(QString::fromUtf8(row.stored));
        EXPECT_EQ(g.text, QString::fromUtf8(row.text)) << row.stored;
        EXPECT_EQ(g.pointSize, row.size) << row.stored;
    }
}

TEST(TypeBoxState, FromTicks)
{
    // The box state is 0 when no recipient is ticked, including an empty list. It is 1 when all
    // are ticked and 2 when only some are.
    EXPECT_EQ(TypeBoxState({}), 0);
    EXPECT_EQ(TypeBoxState({false, false}), 0);
    EXPECT_EQ(TypeBoxState({true, false}), 2);
    EXPECT_EQ(TypeBoxState({true, true}), 1);
}

TEST(AnswerIndex, InAndOutOfRange)
{
    // `AnswerIndex(i, n)` gives back `i` only when 0 <= i < n, and -1 otherwise. With n = 0 every
    // index is -1.
    EXPECT_EQ(AnswerIndex(0, 4), 0);
    EXPECT_EQ(AnswerIndex(3, 4), 3);
    EXPECT_EQ(AnswerIndex(4, 4), -1);
    EXPECT_EQ(AnswerIndex(-1, 4), -1);
    EXPECT_EQ(AnswerIndex(0, 0), -1);
}

TEST_F(ClientDisplayDbTest, ClientWithSizedGreetingAndBothInformations)
{
    const ClientDisplay c = LoadClientDisplay(conn, "0301234501");
    ASSERT_TRUE(c.found);
    EXPECT_EQ(c.companyName, "Baker & Sons Plumbing");
    // Baker's greeting is stored with a size prefix of 28. The text checked next is what remains
    // after the prefix is cut off.
    EXPECT_EQ(c.greeting.pointSize, 28);
    EXPECT_TRUE(c.greeting.text.startsWith("Baker & Sons Plumbing, good morning"));
    EXPECT_EQ(c.impInfo, "Burst pipes and flooding: always take the full address!");
    EXPECT_TRUE(c.info.startsWith("Office hours"));
    EXPECT_EQ(c.stdLanguage, 1);
    EXPECT_EQ(c.stdYouveBeen, 0);
    EXPECT_EQ(c.stdTheCaller, 1);
}

TEST_F(ClientDisplayDbTest, RecipientsPerTypeWithTheirBoxStates)
{
    const ClientDisplay baker = LoadClientDisplay(conn, "0301234501");
    // `recipients` is indexed by message type. Index 0 holds the two e-mail addresses here. The
    // print flag is kept apart in `printSelected`.
    ASSERT_EQ(baker.recipients[0].size(), 2u);
    EXPECT_EQ(baker.recipients[0][0].name, "Office");
    EXPECT_EQ(baker.recipients[0][0].address, "office@bakerandsons.example.org");
    EXPECT_EQ(TypeBoxState(ticks(baker.recipients[0])), 2); // some: greyed
    EXPECT_EQ(TypeBoxState(ticks(baker.recipients[1])), 0); // one, not ticked
    EXPECT_EQ(baker.recipients[2].size(), 1u);
    EXPECT_FALSE(baker.printSelected);

    const ClientDisplay emergency = LoadClientDisplay(conn, "0301234503");
    EXPECT_EQ(TypeBoxState(ticks(emergency.recipients[0])), 1); // all ticked
    EXPECT_EQ(TypeBoxState(ticks(emergency.recipients[1])), 1);
    EXPECT_TRUE(emergency.recipients[2].empty()); // no fax: disabled and unticked
    EXPECT_EQ(emergency.greeting.pointSize, 36);

    const ClientDisplay practice = LoadClientDisplay(conn, "0301234502");
    EXPECT_TRUE(practice.recipients[1].empty());
    EXPECT_TRUE(practice.printSelected);
    // This client's greeting has no size prefix, so the default of 24 applies.
    EXPECT_EQ(practice.greeting.pointSize, 24);
    EXPECT_TRUE(practice.impInfo.isEmpty());
}

TEST_F(ClientDisplayDbTest, ButtonsWithCaptionsPicturesAndMissingRows)
{
    const ClientDisplay it = LoadClientDisplay(conn, "0891234505");
    // A button row with a nonzero action is enabled and carries its picture number.
    EXPECT_EQ(it.buttons[0].caption, "Status page");
    EXPECT_TRUE(it.buttons[0].enabled);
    EXPECT_EQ(it.buttons[0].picture, 1);
    EXPECT_EQ(it.buttons[4].caption, "Standby");
    EXPECT_EQ(it.buttons[4].picture, 4);
    // Buttons without a row are named "Button n", with n counting from 1, and stay disabled. Index
    // 11 shows there are at least twelve.
    EXPECT_EQ(it.buttons[2].caption, "Button 3");
    EXPECT_FALSE(it.buttons[2].enabled);
    EXPECT_EQ(it.buttons[11].caption, "Button 12");
    EXPECT_FALSE(it.buttons[11].enabled);

    const ClientDisplay legal = LoadClientDisplay(conn, "0401234504");
    EXPECT_EQ(legal.buttons[0].caption, "Conflict check"); // action 0: enabled, no picture
    EXPECT_TRUE(legal.buttons[0].enabled);
    // Action 0 still enables the button but gives picture 0.
    EXPECT_EQ(legal.buttons[0].picture, 0);
    EXPECT_EQ(legal.buttons[1].picture, 3);
    EXPECT_EQ(legal.stdYouveBeen, -1);
    EXPECT_EQ(legal.stdCallerInfos, "Case number: ");
}

TEST_F(ClientDisplayDbTest, UnknownMsnGivesEmptyClient)
{
    const ClientDisplay none = LoadClientDisplay(conn, "0000");
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.companyName.isEmpty());
    // Even without a client, the greeting size and the button captions take their defaults.
    EXPECT_EQ(none.greeting.pointSize, 24);
    EXPECT_TRUE(none.recipients[0].empty());
    EXPECT_EQ(none.buttons[0].caption, "Button 1");
}

// The MSN is a value, never SQL: a quote in it finds nothing and breaks nothing.
TEST_F(ClientDisplayDbTest, MsnWithQuotesIsOnlyAValue)
{
    // The valid MSN followed by quote text must match no row, so `found` stays false.
    const ClientDisplay c = LoadClientDisplay(conn, "0301234501' or '1'='1");
    EXPECT_FALSE(c.found);
    EXPECT_TRUE(c.recipients[0].empty());
}

TEST_F(ClientDisplayDbTest, LanguageCaptionsAndChoicesInEntryOrder)
{
    // Language 2 gives the German captions. The choices come in the order they were entered.
    const LanguageDisplay de = LoadLanguageDisplay(conn, 2);
    EXPECT_EQ(de.youveBeenCaption, "Sie wurden...");
    EXPECT_EQ(de.theCallerCaption, "Der Anrufer...");
    EXPECT_EQ(de.youveBeenChoices, QStringList({"angerufen", "um Rückruf gebeten", "besucht"}));
    EXPECT_EQ(de.theCallerChoices.size(), 3);
    const LanguageDisplay en = LoadLanguageDisplay(conn, 1);
    EXPECT_EQ(en.youveBeenChoices.size(), 4);
    EXPECT_EQ(en.theCallerChoices.value(3), "left no message");
}

TEST_F(ClientDisplayDbTest, MoreThan101RecipientsAreAllKept)
{
    db::Connection root;
    // The rows are written through a root connection on the client schema and then read back
    // through the test's user connection.
    test::TestDatabase::connectRoot(root, "ardena_client");
    for (int i = 0; i < 120; ++i)
        root.Execute(
            "insert into `msn_address` (MSN, MessageType, Address, Name, Selected) values (?,1,?,?,1)",
            {"0401234504", QString("49170%1").arg(i), QString("Mobile %1").arg(i)});
    const ClientDisplay c = LoadClientDisplay(conn, "0401234504");
    ASSERT_EQ(c.recipients[1].size(), 120u);
    // The 120th insert is the last entry, with its number text built from the loop index 119.
    EXPECT_EQ(c.recipients[1][119].address, "49170119");
    // The added rows are removed again, so the demo data stays as it was for any test that runs
    // afterwards.
    root.Execute("delete from `msn_address` where MSN=? and MessageType=1", {"0401234504"});
}

} // namespace
