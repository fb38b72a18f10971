// What the journal reads: the client list, a month's notes, their deliveries, one note and one delivery.
#include "desk/reports/JournalData.h"
#include "tests/desk/reports/JournalDbFixture.h"
#include "tests/desk/reports/ReportsFixture.h"

namespace {

using JournalData = ReportsDbTest;

TEST_F(JournalData, ClientEntriesPairNamesWithTheDesksMsns)
{
    // The desk's list was built before a sixth client came; the names follow
    // the table, the brackets the desk's list.
    sql("insert into ardena_client.msn_data (MSN, CompanyName) values ('0301234560', 'Aaron Bakery')");
    const std::vector<QString> desk{"0301234501", "0301234502", "0301234503", "0401234504", "0891234505"};
    const QStringList entries = JournalClientEntries(conn, rs, desk);
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0], "Aaron Bakery [0301234501]");
    EXPECT_EQ(entries[5], "Praxis Dr. Anna Schmidt - Notdienst []");
}

TEST_F(JournalData, NotesOfTheMonthForTheMsnOnly)
{
    const int feb29 = journal::note("0301234501", "2024-02-29");
    journal::note("0301234501", "2024-02-01", "", "08:00:00");
    journal::note("0301234501", "2024-03-01");
    journal::note("0301234501", "2024-01-31");
    journal::note("301234501", "2024-02-10");  // equal as a number, another MSN as a text
    journal::note("0301234502", "2024-02-10");
    const std::vector<JournalNode> notes = JournalNotes(conn, rs, "0301234501", MonthBoundsOf(2024, 5, 1));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].key, QString("C%1").arg(feb29));
    EXPECT_EQ(notes[0].text, "2024-02-29 09:15:00 Baker & Sons Plumbing (0301234501) <- 0307654321");
    EXPECT_EQ(notes[1].text, "2024-02-01 08:00:00 Baker & Sons Plumbing (0301234501) <- ");
    // A 30-day month: day 31 of the bound catches its last day and not the next month's first.
    journal::note("0301234501", "2024-04-30");
    journal::note("0301234501", "2024-05-01");
    ASSERT_EQ(JournalNotes(conn, rs, "0301234501", MonthBoundsOf(2024, 5, 3)).size(), 1u);
    EXPECT_TRUE(JournalNotes(conn, rs, "x' or '1'='1", MonthBoundsOf(2024, 5, 1)).empty());
}

TEST_F(JournalData, DeliveryNodesAndTheirView)
{
    const int id = journal::note("0301234501", "2024-05-02");
    const int mail = journal::delivery(id, 0, "Office");
    journal::delivery(id, 3, "", 1);
    const int sms = journal::delivery(id, 1, "Tom Baker (mobile)", 0);
    const std::vector<JournalNode> nodes = JournalDeliveries(conn, rs, QString::number(id));
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].key, QString("O%1").arg(mail));
    EXPECT_EQ(nodes[0].text, "2024-05-02 09:16:00 E-Mail to Office");
    EXPECT_EQ(nodes[1].text, "2024-05-02 09:16:00 Print");
    EXPECT_EQ(nodes[2].text, "2024-05-02 09:16:00 SMS to Tom Baker (mobile)");

    const std::optional<StoredDelivery> sent = LoadStoredDelivery(conn, rs, NodeId(nodes[0].key));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->type, 0);
    EXPECT_EQ(sent->recipient, "office@bakerandsons.example.org");
    EXPECT_EQ(sent->dateTime, "2024-05-02 09:16:00");
    EXPECT_EQ(sent->timeToSend, "0000-00-00 00:00:00");
    EXPECT_EQ(sent->sent, "2024-05-02 09:16:05");
    EXPECT_EQ(LoadStoredDelivery(conn, rs, QString::number(sms))->sent, "not sent yet");
    // An unsent mail the server may have taken shows its note instead.
    sql("update ardena_client.msg_outbox set MsgNote='may have been delivered' where ID=?", {sms});
    EXPECT_EQ(LoadStoredDelivery(conn, rs, QString::number(sms))->sent, "may have been delivered");
    EXPECT_FALSE(LoadStoredDelivery(conn, rs, "999999"));

    const std::optional<StoredNote> note = LoadStoredNote(conn, rs, QString::number(id));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->msn, "0301234501");
    EXPECT_EQ(note->callerPerson, "Ann Lee");
    EXPECT_EQ(note->callerInfos, "About the boiler");
}

} // namespace
