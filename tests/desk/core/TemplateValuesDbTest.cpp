// Template look-ups, the gathering of values and whole previews against the demo data.
#include "desk/core/GenerateText.h"
#include "desk/core/MessagePreview.h"
#include "desk/core/MessageTemplate.h"
#include "desk/core/TemplateValues.h"

#include "common/db/Connection.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using K = TemplateKey;

// A fixed instant passed to every gathering and preview, so the date and time values come out the
// same on each run; the checks compare against FormatTemplateDate(kNow) rather than a literal.
const QDateTime kNow(QDate(2026, 12, 14), QTime(15, 30, 5));

class TemplateValuesDbTest : public ::testing::Test {
protected:
    // Resets the database to the demo dump once for the whole suite. Tests that change rows
    // through a root connection reset it again straight after building their preview, before any
    // check, so the changed rows never reach the next test.
    static void SetUpTestSuite() { test::TestDatabase::reset(test::Dump::Demo); }
    void SetUp() override { test::TestDatabase::connectUser(conn); }

    // Inputs for the demo client 0301234501 (Baker & Sons Plumbing). Index 1 and index 2 choose
    // stored answer entries. The phone number "unknown" is the exact word that the gathering turns
    // into an empty number.
    static CallInputs bakerCall()
    {
        CallInputs in;
        in.clientMSN = "0301234501";
        in.callerPerson = "Ann Lee";
        in.callerCity = "Berlin";
        in.callerPhoneNr = "unknown";
        in.youveBeenIndex = 1;
        in.theCallerIndex = 2;
        in.userInitials = "JD";
        in.userName = "jdoe";
        return in;
    }

    db::Connection conn;
};

TEST_F(TemplateValuesDbTest, TemplateColumnsAndMissingRow)
{
    const MessageTemplate sms = ReadMessageTemplate(conn, 1, 1);
    // The stored template keeps its $...$ and %...% placeholders; reading it expands nothing.
    EXPECT_EQ(sms.recipient, "$RecipientAddress$@sms.example.net");
    EXPECT_EQ(sms.subject, "%CompanyName%");
    EXPECT_TRUE(sms.text.startsWith("$YouveBeenShort$: %CallerPerson%"));
    const MessageTemplate none = ReadMessageTemplate(conn, 1, 99);
    EXPECT_TRUE(none.recipient.isEmpty());
    EXPECT_TRUE(none.subject.isEmpty());
    EXPECT_TRUE(none.text.isEmpty());
}

TEST_F(TemplateValuesDbTest, GathersClientAnswersHeaderAndFooter)
{
    // Arguments after the inputs are the language, then the recipient address and name, then the
    // time. The chosen entries 1 and 2 pick the stored long and short answer texts, and "unknown"
    // gives an empty phone number.
    const TemplateValues v = GatherTemplateValues(conn, bakerCall(), 1, "a@b.test", "Office", kNow);
    EXPECT_EQ(v[K::CompanyName], "Baker & Sons Plumbing");
    EXPECT_EQ(v[K::YouveBeenLong], "You have been asked to call back");
    EXPECT_EQ(v[K::YouveBeenShort], "Call back");
    EXPECT_EQ(v[K::TheCallerLong], "The caller asks you to call back urgently");
    EXPECT_EQ(v[K::TheCallerShort], "URGENT");
    EXPECT_EQ(v[K::CallerPhoneNr], "");
    // Header and footer are taken as stored, still holding their own placeholders; GenerateText
    // expands those later.
    EXPECT_TRUE(v[K::Header].startsWith("Telephone message taken by $UserName$"));
    EXPECT_TRUE(v[K::Footer].contains("%CurrentDate%"));

    // The entry of another language gives that language's texts.
    const TemplateValues de = GatherTemplateValues(conn, bakerCall(), 2, {}, {}, kNow);
    // Language 2 with the same index 2 gives the German short text.
    EXPECT_EQ(de[K::TheCallerShort], "DRINGEND");
}

TEST_F(TemplateValuesDbTest, HeaderAndFooterExpandOnlyLaterKeys)
{
    const TemplateValues v = GatherTemplateValues(conn, bakerCall(), 1, "a@b.test", "Office", kNow);
    // GenerateText puts the header into the mail text and then also expands the $UserName$ and
    // $UserInitials$ inside it, giving jdoe and JD. The footer's %CurrentDate% becomes the
    // formatted kNow.
    const QString mail = GenerateText(ReadMessageTemplate(conn, 0, 1).text, v);
    EXPECT_TRUE(mail.startsWith("Telephone message taken by jdoe (JD)\r\n")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("This message was taken on " + FormatTemplateDate(kNow)));
    EXPECT_FALSE(mail.contains("Phone:")); // "unknown" number: the optional part goes
    EXPECT_TRUE(mail.contains("You have been asked to call back by Ann Lee from Berlin."));
}

TEST_F(TemplateValuesDbTest, PreviewOfEveryTypeWithSampleRecipients)
{
    // One preview per type, indexed 0 mail, 1 SMS, 2 fax and 3 print. Recipient placeholders are
    // filled with sample labels in parentheses, joined with each template's domain.
    const auto preview = BuildPreviewMessages(conn, bakerCall(), 1, kNow);
    EXPECT_EQ(preview[0].recipient, "(E-Mail address)");
    EXPECT_EQ(preview[1].recipient, "(SMS address/number)@sms.example.net");
    EXPECT_EQ(preview[2].recipient, "(Fax address/number)@fax.example.net");
    EXPECT_EQ(preview[2].subject, "Telephone message for (Recipient name)");
    EXPECT_TRUE(preview[0].text.contains("Dear (Recipient name),"));
    // The print preview has no recipient, and its text starts with the company name.
    EXPECT_TRUE(preview[3].recipient.isEmpty());
    EXPECT_TRUE(preview[3].text.startsWith("Telephone message for Baker & Sons Plumbing\r\n"));
}

// The shipped e-mail text begins with the header: with an HTML header the
// preview renders it and shows typed markup as text; typed "<" first never
// makes a text HTML.
TEST_F(TemplateValuesDbTest, PreviewDecidesHtmlAsTheSendDoes)
{
    // A root connection to ardena_master is needed to change the shipped mail header and the
    // language-1 print text.
    db::Connection root;
    test::TestDatabase::connectRoot(root, "ardena_master");
    root.Execute("update settings set MailHeader=?", {"<h1>Telephone message</h1>"});
    root.Execute("update `message` set Text=? where LangID=1 and MessageType=3", {"%CallerPerson% called"});
    CallInputs in = bakerCall();
    // Tags, an ampersand and a bare "<Smith>", so escaping can be checked character by character.
    in.callerPerson = "<b>Bob</b> & <i>Co</i> <Smith>";
    const auto preview = BuildPreviewMessages(conn, in, 1, kNow);
    test::TestDatabase::reset(test::Dump::Demo);
    EXPECT_TRUE(preview[0].html);
    EXPECT_TRUE(preview[0].text.startsWith("<h1>Telephone message</h1>")) << preview[0].text.toStdString();
    // In the HTML mail the typed name is escaped (< to &lt;, > to &gt;, & to &amp;), while the
    // stored header keeps its markup.
    EXPECT_TRUE(preview[0].text.contains("&lt;b&gt;Bob&lt;/b&gt; &amp; &lt;i&gt;Co&lt;/i&gt; &lt;Smith&gt;"));
    EXPECT_FALSE(preview[3].html);
    // The print text stays plain, so the typed name appears as typed.
    EXPECT_EQ(preview[3].text, "<b>Bob</b> & <i>Co</i> <Smith> called");
}

TEST_F(TemplateValuesDbTest, PrintDropsThePartOfTheEmptyRecipientName)
{
    db::Connection root;
    test::TestDatabase::connectRoot(root, "ardena_master");
    root.Execute(
        "update `message` set Text=? where LangID=1 and MessageType=3", {"For<| %RecipientName%|>: x"});
    // The print preview has no recipient name, so the optional part "<| %RecipientName%|>" around
    // it is dropped whole: "For<| %RecipientName%|>: x" gives "For: x".
    const auto preview = BuildPreviewMessages(conn, bakerCall(), 1, kNow);
    test::TestDatabase::reset(test::Dump::Demo);
    EXPECT_EQ(preview[3].text, "For: x");
}

} // namespace
