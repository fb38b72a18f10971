// The MSN configuration's commands: create, delete, save and save for the customer, with the call window in step.
#include "tests/desk/config/MsnConfigFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// Adds two query helpers that the command tests check the database with.
class MsnConfigCommands : public MsnConfigWindow {
protected:
    static int logged(const QString &event, const QString &msn)
    {
        // Counts only level-1 rows for that MSN with an empty CallerNr, and returns a number so
        // tests compare integers.
        return scalar("select count(*) from ardena_user.globallogs where LogEvent=? and LogLevel=1 and MSN=? and "
                      "CallerNr=''",
            {event, msn})
            .toInt();
    }
    static QString data(const char *column, const QString &msn)
    {
        // The column name is pasted into the SQL text, so it can also be an expression such as
        // concat(CustomerID, Info).
        return scalar(QStringLiteral("select %1 from ardena_client.msn_data where MSN=?").arg(QLatin1String(column)),
            {msn});
    }
};

TEST_F(MsnConfigCommands, CreateAppendsSelectsAndLogs)
{
    open();
    pick("0401234504");
    // Queues the answer that the next input box returns.
    InputBox::script({"0309999"});
    form->cmdConfigNew->click();
    ASSERT_EQ(InputBox::asked().size(), 1u);
    EXPECT_EQ(InputBox::asked()[0].prompt, "Please enter new MSN...");
    EXPECT_EQ(InputBox::asked()[0].maxLength, 30);
    // The new MSN goes to the end: five entries become six, and row 5 is selected.
    EXPECT_EQ(form->lstConfigmsn->count(), 6);
    // An MSN without a company name shows as its bracketed MSN alone.
    EXPECT_EQ(msnList().last(), "[0309999]");
    EXPECT_EQ(clientList(), msnList());
    EXPECT_EQ(clientMSN.back(), "0309999");
    EXPECT_EQ(form->lstConfigmsn->currentRow(), 5);
    EXPECT_EQ(form->lblSelectedMSN->text(), "0309999");
    EXPECT_EQ(form->txtConfigcompanyname->text(), "");
    EXPECT_EQ(form->lstMessages[0]->count(), 0);
    EXPECT_EQ(form->cmbConfigButtonAction[0]->currentIndex(), 0);
    EXPECT_EQ(count("ardena_master.msn", "0309999"), 1);
    EXPECT_EQ(count("ardena_client.msn_data", "0309999"), 1);
    EXPECT_EQ(logged("created MSN 0309999", "0309999"), 1);
    // The call window's choice stays as it was (none).
    EXPECT_EQ(window->cmbCompname->currentIndex(), -1);
}

TEST_F(MsnConfigCommands, CreateRefusesKnownMsnsAndEmptyAnswers)
{
    open();
    // The first answer names an MSN that exists and gets a message; the empty second answer acts
    // as Cancel and shows no box, so exactly one box appears in total.
    InputBox::script({"0301234502", ""});
    form->cmdConfigNew_Click();
    EXPECT_EQ(lastBoxText(), "The MSN does already exist.");
    form->cmdConfigNew_Click(); // Cancel
    EXPECT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(form->lstConfigmsn->count(), 5);
    EXPECT_EQ(scalar("select count(*) from ardena_master.msn"), "5");
}

// The desk's command line splits at blanks: such an MSN could never reach it whole.
TEST_F(MsnConfigCommands, CreateRefusesBlanksAndControlCharacters)
{
    open();
    // Covers a quote with blanks, a tab, 0x01, 0x7f and a leading blank, each refused with its own
    // Ok box.
    for (const char *msn : {"07' or 1=1#x", "0309\t999", "0309\x01", "0309\x7f", " 0309"}) {
        // Cleared each round, so the last box always belongs to this attempt.
        MessageBox::clear();
        InputBox::script({QString::fromUtf8(msn)});
        form->cmdConfigNew_Click();
        EXPECT_EQ(lastBoxText(), "The MSN must not contain blanks or control characters.") << msn;
        EXPECT_EQ(MessageBox::shown().back().buttons, MessageBox::Buttons::Ok) << msn;
    }
    EXPECT_EQ(form->lstConfigmsn->count(), 5);
    EXPECT_EQ(scalar("select count(*) from ardena_master.msn"), "5");

    // A valid MSN is still created after the refusals, so they leave the dialog usable.
    InputBox::script({"0309999"});
    form->cmdConfigNew_Click();
    EXPECT_EQ(count("ardena_master.msn", "0309999"), 1);
}

// Only the msn table decides; a data row left behind is used again, never doubled.
TEST_F(MsnConfigCommands, CreateOverALeftOverDataRowUsesIt)
{
    // A data row without an msn row, whose customer 3 shows as "Greenfield IT".
    sql("insert into ardena_client.msn_data (MSN, CompanyName, CustomerID) values ('0777', 'Orphan Co', 3)");
    open();
    InputBox::script({"0777"});
    form->cmdConfigNew_Click();
    EXPECT_EQ(count("ardena_master.msn", "0777"), 1);
    EXPECT_EQ(count("ardena_client.msn_data", "0777"), 1);
    EXPECT_EQ(msnList().last(), "Orphan Co [0777]");
    EXPECT_EQ(clientList(), msnList());
    EXPECT_EQ(form->txtConfigcompanyname->text(), "Orphan Co");
    EXPECT_EQ(form->cmbCustomer->currentText(), "Greenfield IT");
    // A save with nothing changed adds no second data row.
    form->cmdConfigSave_Click(0);
    EXPECT_EQ(count("ardena_client.msn_data", "0777"), 1);
    // Nothing was changed, so nothing is written: no button rows appear.
    EXPECT_EQ(count("ardena_client.msn_button", "0777"), 0);
}

// A save that finds no data row writes nothing, says so and logs nothing.
TEST_F(MsnConfigCommands, SaveWithoutDataRowSaysNothingWasSaved)
{
    open();
    pick("0301234502");
    sql("delete from ardena_client.msn_data where MSN='0301234502'");
    const int addresses = count("ardena_client.msn_address", "0301234502");
    // Tries the customer save (1) first and then the single save (0); Yes answers the customer
    // save's warning.
    for (int index : {1, 0}) {
        MessageBox::clear();
        MessageBox::script({MessageBox::Answer::Yes});
        form->cmdConfigSave_Click(index);
        EXPECT_EQ(lastBoxText(), "Nothing has been saved! The data of this MSN is no longer in the database.")
            << index;
    }
    // A refused save leaves no subtitle showing, writes no "altered" log and leaves the address
    // and button rows as they were.
    EXPECT_FALSE(frmSubtitle::busy());
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like 'altered MSN%'"), "0");
    EXPECT_EQ(count("ardena_client.msn_address", "0301234502"), addresses);
    EXPECT_EQ(count("ardena_client.msn_button", "0301234502"), 2);
    EXPECT_EQ(count("ardena_client.msn_data", "0301234502"), 0);
}

// The customer chosen in the window was deleted by another desk meanwhile:
// no MSN is pointed at it, for one MSN or all of the customer's. A customer
// the user left alone is not written: the MSN keeps what the delete gave it.
TEST_F(MsnConfigCommands, SaveForACustomerAnotherDeskDeletedSavesNothing)
{
    open();
    pick("0301234501");
    // Customer 3 is chosen in the box and then deleted behind the window, with its MSNs set to -1.
    form->cmbCustomer->setCurrentIndex(form->cmbCustomer->findText("Greenfield IT"));
    sql("delete from ardena_client.customers where ID=3");
    sql("update ardena_client.msn_data set CustomerID=-1 where CustomerID=3");
    for (int index : {0, 1}) {
        MessageBox::clear();
        // Yes answers the confirmation and Ok the error, for each kind of save.
        MessageBox::script({MessageBox::Answer::Yes, MessageBox::Answer::Ok});
        form->cmdConfigSave_Click(index);
        EXPECT_EQ(lastBoxText(), "Customer not found in database!") << index;
    }
    EXPECT_FALSE(frmSubtitle::busy());
    // No MSN may point at customer 3 afterwards, and nothing is logged as altered.
    EXPECT_EQ(scalar("select count(*) from ardena_client.msn_data where CustomerID=3"), "0");
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like 'altered MSN%'"), "0");

    pick("0301234502");
    // This time the customer the MSN already had is deleted; the user changes only Info, so the
    // save keeps the -1 that the delete left.
    sql("delete from ardena_client.customers where ID=2");
    sql("update ardena_client.msn_data set CustomerID=-1 where CustomerID=2");
    form->txtConfigInfo->setPlainText("Closed");
    form->cmdConfigSave_Click(0);
    EXPECT_EQ(data("concat(CustomerID, Info)", "0301234502"), "-1Closed");
}

TEST_F(MsnConfigCommands, DeleteClosesTheGapEverywhere)
{
    // The call window shows entry 1 before the dialog opens.
    window->cmbCompname->setCurrentIndex(1);
    open();
    ASSERT_EQ(form->lstConfigmsn->currentRow(), 0);
    // No leaves the MSN in place.
    MessageBox::script({MessageBox::Answer::No});
    form->cmdConfigDelete->click();
    EXPECT_EQ(MessageBox::shown().back().title, "Warning!");
    EXPECT_EQ(MessageBox::shown().back().text,
        "Are you sure to DELETE the selected MSN?\r\nThere is no way to undo this action!");
    EXPECT_EQ(count("ardena_master.msn", "0301234501"), 1);

    MessageBox::script({MessageBox::Answer::Yes});
    form->cmdConfigDelete->click();
    // The first demo MSN is gone from the client list, so both lists start at the former second
    // entry.
    EXPECT_EQ(clientMSN, (std::vector<QString>(demoMsns.begin() + 1, demoMsns.end())));
    EXPECT_EQ(msnList(), clientList());
    EXPECT_EQ(msnList().first(), "Greenfield IT Services [0891234505]");
    // The call window's client moves from index 1 to 0 as the gap closes, but it stays the same
    // client.
    EXPECT_EQ(window->cmbCompname->currentIndex(), 0); // still the same client
    // After the delete no MSN is selected, and the editors are emptied and disabled.
    EXPECT_EQ(form->lstConfigmsn->currentRow(), -1);
    EXPECT_EQ(form->txtConfigcompanyname->text(), "");
    EXPECT_FALSE(form->txtConfigcompanyname->isEnabled());
    EXPECT_FALSE(form->cmdConfigSave[0]->isEnabled());
    EXPECT_EQ(form->lstMessages[0]->count(), 0);
    // Every table holding rows for that MSN loses them.
    for (const char *table : {"ardena_master.msn", "ardena_client.msn_data", "ardena_client.msn_address",
             "ardena_client.msn_button"})
        EXPECT_EQ(count(table, "0301234501"), 0) << table;
    EXPECT_EQ(logged("deleted MSN 0301234501", "0301234501"), 1);
}

TEST_F(MsnConfigCommands, DeletingTheCallWindowsClientLeavesItWithoutChoice)
{
    // Here the deleted MSN is the call window's own client, so afterwards the call window has no
    // choice.
    window->cmbCompname->setCurrentIndex(0);
    open();
    MessageBox::script({MessageBox::Answer::Yes});
    form->cmdConfigDelete_Click();
    EXPECT_EQ(window->cmbCompname->currentIndex(), -1);
}

TEST_F(MsnConfigCommands, SaveWritesTheEditorsAndRenamesTheEntry)
{
    open();
    pick("0301234503");
    form->txtConfigcompanyname->setText("Notdienst");
    form->chkGreetingmessageSize->click();
    // The first click unticks the box and the second ticks it again at 24; the slider then sets 9,
    // which is stored as the prefix "$S09".
    form->chkGreetingmessageSize->click(); // ticked again, at 24
    form->sldGreetingmessageSize->setValue(9);
    form->txtConfiggreetingmsg->setPlainText("Line 1\nLine 2");
    form->txtConfigInfo->setPlainText("a\nb");
    form->cmbCustomer->setCurrentIndex(form->cmbCustomer->findText("Greenfield IT"));
    // Index 0 of the languages is stored as StdLanguage 1.
    form->cmbLanguages->setCurrentIndex(0);
    form->chkConfigSetYouvebeen->setChecked(false); // its list keeps entry 1
    form->chkConfigSetThecaller->setChecked(true);
    form->cmbConfigthecaller->setCurrentIndex(3);
    form->chkConfigprintersend->setChecked(true);
    form->lstMessages[1]->item(0)->setCheckState(Qt::Unchecked);
    form->cmbConfigButtonAction[4]->setCurrentIndex(4);
    form->txtConfigButtonLink[4]->setText("0170 5");
    // The second save finds nothing changed, so only one log row is expected.
    for (int i = 0; i < 2; ++i)
        form->cmdConfigSave[0]->click();

    EXPECT_EQ(data("CompanyName", "0301234503"), "Notdienst");
    EXPECT_EQ(data("GreetingMsg", "0301234503"), "$S09Line 1\r\nLine 2");
    // Line breaks are stored as CR LF.
    EXPECT_EQ(data("Info", "0301234503"), "a\r\nb");
    EXPECT_EQ(data("CustomerID", "0301234503"), "3");
    EXPECT_EQ(data("StdLanguage", "0301234503"), "1");
    // The unticked box stores -1 even though its list still has a choice.
    EXPECT_EQ(data("StdYouveBeen", "0301234503"), "-1");
    EXPECT_EQ(data("StdTheCaller", "0301234503"), "3");
    EXPECT_EQ(count("ardena_client.msn_data", "0301234503"), 1);
    EXPECT_EQ(count("ardena_client.msn_address", "0301234503"), 3);
    // The unchecked SMS recipient is stored with Selected 0.
    EXPECT_EQ(scalar("select Selected from ardena_client.msn_address where MSN='0301234503' and MessageType=1"), "0");
    EXPECT_EQ(scalar("select Selected from ardena_client.msn_address where MSN='0301234503' and MessageType=3"), "1");
    // Its one stored button and the one changed.
    EXPECT_EQ(count("ardena_client.msn_button", "0301234503"), 2);
    EXPECT_EQ(scalar("select concat(ButtonAction, ButtonLink) from ardena_client.msn_button where MSN='0301234503' "
                     "and ButtonNr=4"),
        "40170 5");
    EXPECT_EQ(msnList()[4], "Notdienst [0301234503]");
    EXPECT_EQ(clientList()[4], "Notdienst [0301234503]");
    // Renaming keeps the entry in place and selected.
    EXPECT_EQ(form->lstConfigmsn->currentRow(), 4);
    EXPECT_EQ(logged("altered MSN 0301234503", "0301234503"), 1) << "the second save changed nothing";
    // A successful save shows the subtitle with its message.
    EXPECT_TRUE(frmSubtitle::busy());
    EXPECT_EQ(Subtitle().lblText[0]->text(), "Changes have been saved!");

    // Without the size box the greeting goes without prefix, whatever the slider says.
    form->chkGreetingmessageSize->click();
    form->cmdConfigSave_Click(0);
    EXPECT_EQ(data("GreetingMsg", "0301234503"), "Line 1\r\nLine 2");
}

TEST_F(MsnConfigCommands, EmptiedRecipientTypeLosesItsRows)
{
    open();
    // Both type-0 recipients are deleted in the editor; the save must remove their rows, not keep
    // the old ones.
    form->lstMessages[0]->setCurrentRow(0);
    form->cmdDelete[0]->click();
    form->cmdDelete[0]->click();
    form->cmdConfigSave_Click(0);
    EXPECT_EQ(scalar("select count(*) from ardena_client.msn_address where MSN='0301234501' and MessageType=0"), "0");
}

TEST_F(MsnConfigCommands, SaveForTheCustomerWritesTheWholeGroup)
{
    open();
    pick("0301234502");
    form->txtConfigcompanyname->setText("Praxis Schmidt");
    // No to the warning writes nothing.
    MessageBox::script({MessageBox::Answer::No});
    form->cmdConfigSave[1]->click();
    EXPECT_EQ(MessageBox::shown().back().title, "Ardena II");
    EXPECT_TRUE(MessageBox::shown().back().text.startsWith("Warning!\r\nAll MSNs by this customer"));
    EXPECT_EQ(data("CompanyName", "0301234502"), "Praxis Dr. Anna Schmidt");

    MessageBox::script({MessageBox::Answer::Yes});
    form->cmdConfigSave[1]->click();
    // Only the changed name goes to every MSN of the group; each keeps the rest.
    for (const char *msn : {"0301234502", "0301234503"})
        EXPECT_EQ(data("CompanyName", msn), "Praxis Schmidt") << msn;
    // 0301234503 keeps its own button and recipient; 0301234501, which has another customer, is
    // untouched; one log row is written under the current MSN.
    EXPECT_EQ(count("ardena_client.msn_button", "0301234503"), 1);
    EXPECT_EQ(scalar("select group_concat(Name) from ardena_client.msn_address where MSN='0301234503' and "
                     "MessageType=0"),
        "Notdienst");
    EXPECT_EQ(msnList()[3], "Praxis Schmidt [0301234502]");
    EXPECT_EQ(msnList()[4], "Praxis Schmidt [0301234503]");
    EXPECT_EQ(clientList(), msnList());
    EXPECT_EQ(data("CompanyName", "0301234501"), "Baker & Sons Plumbing");
    EXPECT_EQ(logged("altered MSN settings for customer 'Dr. Anna Schmidt'", "0301234502"), 1);
}

TEST_F(MsnConfigCommands, SaveForNoCustomerAsksAndSavesOnlyThisMsn)
{
    // 0891234505 has no customer either, yet it must stay unchanged: having no customer does not
    // form a group.
    sql("update ardena_client.msn_data set CustomerID=-1 where MSN='0891234505'");
    open();
    pick("0401234504");
    form->txtConfigcompanyname->setText("Northwind");
    // Cancel on the no-customer notice aborts the save; Ok then saves only this MSN.
    MessageBox::script({MessageBox::Answer::Yes, MessageBox::Answer::Cancel});
    form->cmdConfigSave_Click(1);
    EXPECT_EQ(MessageBox::shown().back().text,
        "This MSN is not assigned to any customer. The settings will be only saved to this MSN!");
    EXPECT_EQ(data("CompanyName", "0401234504"), "Northwind Legal LLP");

    MessageBox::script({MessageBox::Answer::Yes, MessageBox::Answer::Ok});
    form->cmdConfigSave_Click(1);
    EXPECT_EQ(data("CompanyName", "0401234504"), "Northwind");
    EXPECT_EQ(data("CompanyName", "0891234505"), "Greenfield IT Services");
    EXPECT_EQ(logged("altered MSN settings for customer '<none>'", "0401234504"), 1);
}

TEST_F(MsnConfigCommands, CharactersOutsideTheCodePageAreRefused)
{
    open();
    // Both bad characters are named in one message with their code points; nothing is written and
    // the editor keeps its text.
    form->txtConfigcompanyname->setText("Baker Ω");
    form->txtConfigButtonCaption[3]->setText("中");
    form->cmdConfigSave_Click(0);
    EXPECT_EQ(lastBoxText(), "The database cannot store these characters: Ω (U+03A9), 中 (U+4E2D)\r\n"
                             "Please replace or remove them.");
    EXPECT_EQ(data("CompanyName", "0301234501"), "Baker & Sons Plumbing");
    EXPECT_EQ(form->txtConfigcompanyname->text(), "Baker Ω");
    EXPECT_EQ(logged("altered MSN 0301234501", "0301234501"), 0);

    // A refused MSN asks again with the refused text as its default; the empty answer then
    // cancels.
    InputBox::script({"03Ω", ""});
    form->cmdConfigNew_Click();
    ASSERT_EQ(InputBox::asked().size(), 2u);
    EXPECT_EQ(InputBox::asked()[1].defaultText, "03Ω");
    EXPECT_EQ(scalar("select count(*) from ardena_master.msn"), "5");
}

TEST_F(MsnConfigCommands, RefusedSaveShowsTheErrorAndKeepsTheRows)
{
    open();
    // The trigger makes any button insert fail; the changed caption forces such an insert after
    // the name update in the same transaction.
    sql("create trigger ardena_client.refuse_button before insert on ardena_client.msn_button for each row "
        "signal sqlstate '45000' set message_text = 'refused'");
    form->txtConfigcompanyname->setText("Lost?");
    form->txtConfigButtonCaption[5]->setText("Refused"); // written after the name, in the same transaction
    form->cmdConfigSave[0]->click();
    // Dropped at once so later queries and the tear-down do not meet it.
    sql("drop trigger ardena_client.refuse_button");
    EXPECT_TRUE(lastBoxText().contains("refused")) << lastBoxText().toStdString();
    // The rollback keeps the old name, the five address rows and the list entry, and nothing is
    // logged.
    EXPECT_EQ(data("CompanyName", "0301234501"), "Baker & Sons Plumbing");
    EXPECT_EQ(count("ardena_client.msn_address", "0301234501"), 5);
    EXPECT_EQ(msnList()[0], "Baker & Sons Plumbing [0301234501]");
    EXPECT_EQ(logged("altered MSN 0301234501", "0301234501"), 0);
}

} // namespace
