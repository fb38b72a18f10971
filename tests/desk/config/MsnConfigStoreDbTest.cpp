// Reading, creating, deleting and saving MSNs against the demo data, each command whole or not at all.
#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "desk/config/MsnConfig.h"
#include "desk/config/MsnConfigStore.h"
#include "desk/core/modDeklaration.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from freshly reset demo data and uses the master connection.
class MsnStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::TestDatabase::reset();
        test::TestDatabase::connectMaster(conn, "ardena_master");
    }
    void TearDown() override { conn.Close(); }

    static QString scalar(const QString &sql, const db::Params &params = {})
    {
        return test::TestDatabase::scalar(sql, params);
    }
    // A separate root connection, opened on ardena_client, changes the database behind the desk's
    // back: it adds rows as another desk would and creates or drops the triggers that refuse
    // statements.
    static void root(const QString &sql)
    {
        db::Connection c;
        test::TestDatabase::connectRoot(c, "ardena_client");
        c.Execute(sql);
    }
    static int count(const char *table, const QString &msn)
    {
        // The table name is put into the SQL text; the MSN goes in as a parameter.
        return scalar(QStringLiteral("select count(*) from %1 where MSN=?").arg(QLatin1String(table)), {msn}).toInt();
    }

    // The user's edits of the MSN as stored now.
    MsnSettingsEdit editOf(const QString &msn, const MsnSettings &edited)
    {
        const MsnSettings stored = LoadMsnSettings(conn, msn);
        return {stored, stored, edited, {}};
    }

    // Matches with LIKE, so a pattern such as "created MSN%" counts entries for any MSN.
    static int logged(const QString &event)
    {
        return scalar("select count(*) from ardena_user.globallogs where LogEvent like ?", {event}).toInt();
    }

    // The desk's own: the commands log through it.
    db::Connection &conn = dbConnection;
};

TEST_F(MsnStore, LoadReadsEverythingTheWindowEdits)
{
    const MsnSettings s = LoadMsnSettings(conn, "0301234501");
    EXPECT_EQ(s.companyName, "Baker & Sons Plumbing");
    EXPECT_TRUE(s.greetingMsg.startsWith("$S28Baker"));
    EXPECT_EQ(s.customerId, 1);
    EXPECT_EQ(s.stdLanguage, 1);
    EXPECT_EQ(s.stdYouveBeen, 0);
    EXPECT_EQ(s.stdTheCaller, 1);
    // Recipient lists are indexed by type; the third list holds one entry because the print row is
    // left out of it.
    ASSERT_EQ(s.recipients[0].size(), 2u);
    EXPECT_EQ(s.recipients[0][1].address, "tom.baker@bakerandsons.example.org");
    EXPECT_TRUE(s.recipients[0][0].selected);
    EXPECT_FALSE(s.recipients[0][1].selected);
    EXPECT_EQ(s.recipients[1].size(), 1u);
    EXPECT_EQ(s.recipients[2].size(), 1u); // the print row is no recipient
    EXPECT_FALSE(s.printByDefault);
    EXPECT_EQ(s.buttons[2].caption, "Call Tom");
    EXPECT_EQ(s.buttons[2].action, 4);
    // A button slot with no stored row loads with action 0.
    EXPECT_EQ(s.buttons[3].action, 0);
    EXPECT_TRUE(LoadMsnSettings(conn, "0301234502").printByDefault);

    // An unknown MSN loads as empty settings, with -1 for both standard answer indexes.
    const MsnSettings none = LoadMsnSettings(conn, "nothing");
    EXPECT_EQ(none.companyName, "");
    EXPECT_EQ(none.stdYouveBeen, -1);
    EXPECT_EQ(none.stdTheCaller, -1);
}

TEST_F(MsnStore, ChoiceListsAndMsnEntries)
{
    const auto customers = LoadCustomerChoices(conn);
    ASSERT_EQ(customers.size(), 4u);
    EXPECT_EQ(customers.front().displayName, "<none>");
    EXPECT_EQ(customers.front().id, -1);
    const auto languages = LoadLanguageChoices(conn);
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[1].langName, "Deutsch");
    EXPECT_EQ(languages[1].langId, 2);
    // Each entry reads "company [MSN]"; an MSN with no row gets an empty company. The result holds
    // only the two entries before the empty string, so 0301234501 after it does not appear.
    EXPECT_EQ(LoadMsnListEntries(conn, {"0401234504", "missing", "", "0301234501"}),
        QStringList({"Northwind Legal LLP [0401234504]", " [missing]"}));
}

TEST_F(MsnStore, CreateAndDeleteTouchEveryTable)
{
    EXPECT_TRUE(MsnExists(conn, "0301234501"));
    EXPECT_FALSE(MsnExists(conn, "0309999"));
    // Creating adds the msn_data row with -1 for StdYouveBeen, matching what an unknown MSN loads
    // as.
    CreateMsn(conn, "0309999");
    EXPECT_TRUE(MsnExists(conn, "0309999"));
    EXPECT_EQ(count("ardena_client.msn_data", "0309999"), 1);
    EXPECT_EQ(scalar("select StdYouveBeen from ardena_client.msn_data where MSN='0309999'"), "-1");

    // Deleting clears the MSN from all four tables, while another MSN of the same demo data keeps
    // its row.
    DeleteMsn(conn, "0301234501");
    for (const char *table : {"ardena_master.msn", "ardena_client.msn_data", "ardena_client.msn_address",
             "ardena_client.msn_button"})
        EXPECT_EQ(count(table, "0301234501"), 0) << table;
    EXPECT_EQ(count("ardena_client.msn_data", "0301234502"), 1);
}

// Another desk created the MSN after this one looked it up: no second row.
TEST_F(MsnStore, CreatingAnMsnAnotherDeskCreatedMeanwhileAddsNothing)
{
    EXPECT_FALSE(MsnExists(conn, "0309999"));
    // Only the master row is added, as another desk's create would leave it. CreateMsn then
    // returns nullopt, writes no msn_data row and logs nothing.
    root("insert into ardena_master.msn (MSN) values ('0309999')");
    EXPECT_EQ(CreateMsn(conn, "0309999"), std::nullopt);
    EXPECT_EQ(count("ardena_master.msn", "0309999"), 1);
    EXPECT_EQ(count("ardena_client.msn_data", "0309999"), 0);
    EXPECT_EQ(logged("created MSN%"), 0);
}

TEST_F(MsnStore, QuotesInAnMsnAreData)
{
    // The quotes and the condition text are stored as part of the MSN value. Looking up "03" finds
    // nothing, and after the delete both tables are back to the demo's five rows.
    const QString msn = "03' or '1'='1";
    CreateMsn(conn, msn);
    EXPECT_TRUE(MsnExists(conn, msn));
    EXPECT_FALSE(MsnExists(conn, "03"));
    DeleteMsn(conn, msn);
    EXPECT_EQ(scalar("select count(*) from ardena_master.msn"), "5");
    EXPECT_EQ(scalar("select count(*) from ardena_client.msn_data"), "5");
}

TEST_F(MsnStore, SavingTwiceLeavesTheSameRows)
{
    MsnSettings s = LoadMsnSettings(conn, "0301234501");
    s.companyName = "Baker's";
    s.greetingMsg = JoinGreetingMsg(true, 9, "Hi");
    s.recipients[1].clear();
    s.printByDefault = true;
    s.buttons[11] = {"Last", 3, "/srv", "p", "d"};
    const MsnSettingsEdit edit = editOf("0301234501", s);
    // Saving the same edit twice reports one saved MSN each time and leaves no duplicate rows.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(SaveMsnSettings(conn, {"0301234501"}, edit, "0301234501", std::nullopt).saved, 1);
    EXPECT_EQ(count("ardena_client.msn_data", "0301234501"), 1);
    EXPECT_EQ(scalar("select GreetingMsg from ardena_client.msn_data where MSN='0301234501'"), "$S09Hi");
    EXPECT_EQ(scalar("select CompanyName from ardena_client.msn_data where MSN='0301234501'"), "Baker's");
    // Two addresses of the first type, none of the cleared second, one of the third, and one print
    // row, stored even though it is no recipient. With printByDefault set it is saved selected, as
    // MessageType 3.
    EXPECT_EQ(count("ardena_client.msn_address", "0301234501"), 2 + 0 + 1 + 1);
    EXPECT_EQ(scalar("select Selected from ardena_client.msn_address where MSN='0301234501' and MessageType=3"), "1");
    // Three stored buttons and the one changed: the others stay without a row.
    EXPECT_EQ(count("ardena_client.msn_button", "0301234501"), 4);
    EXPECT_EQ(scalar("select concat(ButtonCaption,ButtonAction,ButtonLink,ButtonParameters,ButtonDirectory) from "
                     "ardena_client.msn_button where MSN='0301234501' and ButtonNr=11"),
        "Last3/srvpd");

    const MsnSettings back = LoadMsnSettings(conn, "0301234501");
    EXPECT_EQ(back.recipients[0].size(), 2u);
    EXPECT_TRUE(back.recipients[1].empty());
    EXPECT_EQ(back.recipients[2][0].name, "Office fax");
}

TEST_F(MsnStore, NothingChosenKeepsCustomerAndLanguage)
{
    MsnSettings s = LoadMsnSettings(conn, "0301234502");
    // Resetting both optionals means nothing was chosen, so the stored values 2 and 2 stay in
    // their columns.
    s.customerId.reset();
    s.stdLanguage.reset();
    SaveMsnSettings(conn, {"0301234502"}, editOf("0301234502", s), "0301234502", std::nullopt);
    EXPECT_EQ(scalar("select concat(CustomerID, '/', StdLanguage) from ardena_client.msn_data where "
                     "MSN='0301234502'"),
        "2/2");
}

TEST_F(MsnStore, CustomerGroupFollowsTheStoredCustomer)
{
    // A group holds the MSNs that share the stored customer; 0401234504 has none and is marked
    // unassigned.
    const CustomerGroup practice = LoadCustomerGroup(conn, "0301234503");
    EXPECT_FALSE(practice.unassigned);
    EXPECT_EQ(practice.msns, (std::vector<QString>{"0301234502", "0301234503"}));
    const CustomerGroup none = LoadCustomerGroup(conn, "0401234504");
    EXPECT_TRUE(none.unassigned);
    // A new MSN keeps the column default 0 and groups with every MSN holding 0.
    CreateMsn(conn, "n1");
    CreateMsn(conn, "n2");
    EXPECT_EQ(LoadCustomerGroup(conn, "n2").msns, (std::vector<QString>{"n1", "n2"}));
    // An MSN created again over a left-over msn_data row uses that row.
    root("insert into msn_data (MSN, CompanyName, CustomerID) values ('n3', 'Left', 5)");
    EXPECT_EQ(CreateMsn(conn, "n3"), std::optional<QString>("Left"));
    EXPECT_EQ(count("ardena_client.msn_data", "n3"), 1);
    EXPECT_EQ(LoadCustomerGroup(conn, "n3").msns, std::vector<QString>{"n3"});
}

// A statement refused half-way leaves every row as it was.
TEST_F(MsnStore, RefusedStatementUndoesTheWholeCommand)
{
    // group_concat ordered by Name gives a stable snapshot of each MSN's addresses to compare
    // after the failed save.
    const QString addresses = "select group_concat(Name order by Name) from ardena_client.msn_address where MSN=?";
    const QString before502 = scalar(addresses, {"0301234502"});
    const QString before503 = scalar(addresses, {"0301234503"});
    // The trigger refuses button inserts for 0301234503 only, so rows written for 0301234502 in
    // the same command must be undone as well.
    root("create trigger refuse_button before insert on msn_button for each row "
         "if new.MSN = '0301234503' then signal sqlstate '45000' set message_text = 'refused'; end if");
    const MsnSettingsEdit edit = editOf("0301234502", LoadMsnSettings(conn, "0301234501"));
    EXPECT_THROW(SaveMsnSettings(conn, {"0301234502", "0301234503"}, edit, "0301234502", QString("Dr. Anna Schmidt")),
        db::Error);
    root("drop trigger refuse_button");
    EXPECT_EQ(scalar(addresses, {"0301234502"}), before502);
    EXPECT_EQ(scalar(addresses, {"0301234503"}), before503);
    // The company name stays as stored, and 0301234502 keeps its two button rows.
    EXPECT_EQ(scalar("select CompanyName from ardena_client.msn_data where MSN='0301234502'"),
        "Praxis Dr. Anna Schmidt");
    EXPECT_EQ(count("ardena_client.msn_button", "0301234502"), 2);

    // The insert into msn_data is refused, and no master msn row is left either, so both inserts
    // are undone together.
    root("create trigger refuse_data before insert on msn_data for each row signal sqlstate '45000'");
    EXPECT_THROW(CreateMsn(conn, "0309999"), db::Error);
    root("drop trigger refuse_data");
    EXPECT_EQ(count("ardena_master.msn", "0309999"), 0);

    // The address delete is refused, and the master row and all three button rows survive.
    root("create trigger refuse_delete before delete on msn_address for each row signal sqlstate '45000'");
    EXPECT_THROW(DeleteMsn(conn, "0301234501"), db::Error);
    root("drop trigger refuse_delete");
    EXPECT_EQ(count("ardena_master.msn", "0301234501"), 1);
    EXPECT_EQ(count("ardena_client.msn_button", "0301234501"), 3);
    // None of the refused commands left a log entry.
    EXPECT_EQ(logged("created MSN%") + logged("deleted MSN%") + logged("altered MSN%"), 0);
    // The connection works on after the undone command.
    CreateMsn(conn, "0309999");
    EXPECT_EQ(count("ardena_master.msn", "0309999"), 1);
    EXPECT_EQ(logged("created MSN 0309999"), 1);
}

} // namespace
