// The customer dialog against the demo data: list, details, new, save, delete and its one transaction.
#include "common/db/Error.h"
#include "desk/config/CustomerConfig.h"
#include "desk/config/frmCustomerConfig.h"
#include "tests/desk/core/DeskFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace {

// Fixture for the customer dialog. The form is made after switching to the master account, so its
// loading uses that connection, and it is destroyed before the base fixture's teardown.
class CustomerConfig : public DeskDbTest {
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        test::TestDatabase::connectMaster(dbConnection);
        form = std::make_unique<frmCustomerConfig>();
    }
    void TearDown() override
    {
        form.reset();
        DeskDbTest::TearDown();
    }

    // Returns the row texts in list order, so a whole list can be compared in one check.
    QStringList entries(const QListWidget *list) const
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    void select(const QString &name)
    {
        // Matches the whole name. A missing name stops the test, and setting the current item is
        // what fills the details.
        const auto found = form->lstCustomers->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        form->lstCustomers->setCurrentItem(found.first());
    }
    bool detailsEnabled() const
    {
        return form->txtCustomersName->isEnabled() && form->txtNotes->isEnabled() && form->lblAddress->isEnabled()
               && form->cmdSave->isEnabled() && form->cmdDelete->isEnabled();
    }
    // Both helpers exist because `!detailsEnabled()` would also be true when only some of the
    // controls are disabled.
    bool detailsDisabled() const
    {
        return !form->txtCustomersName->isEnabled() && !form->txtNotes->isEnabled() && !form->lblAddress->isEnabled()
               && !form->cmdSave->isEnabled() && !form->cmdDelete->isEnabled();
    }
    // Answers the name question with text (or cancels it, "") and keeps its title and question.
    void answerName(const QString &text)
    {
        InputBox::script({text});
        form->cmdNew_Click();
        ASSERT_FALSE(InputBox::asked().empty());
        // Keeps the title and prompt of the last question as "title|prompt" for the test to
        // compare.
        asked = InputBox::asked().back().title + QLatin1Char('|') + InputBox::asked().back().prompt;
    }

    std::unique_ptr<frmCustomerConfig> form;
    QString asked;
};

TEST_F(CustomerConfig, ListsByNameAndNoneShowsItsMSNsLocked)
{
    EXPECT_EQ(form->windowTitle(), "Ardena II - Customer Configuration");
    EXPECT_EQ(entries(form->lstCustomers),
              QStringList({"<none>", "Baker & Sons", "Dr. Anna Schmidt", "Greenfield IT"}));
    EXPECT_TRUE(form->lstCustomers->selectedItems().isEmpty());
    EXPECT_TRUE(detailsDisabled());
    EXPECT_TRUE(form->cmdNew->isEnabled());

    select("<none>");
    EXPECT_EQ(entries(form->lstMSNs), QStringList({"Northwind Legal LLP [0401234504]"}));
    EXPECT_EQ(form->txtCustomersName->text(), "<none>");
    EXPECT_TRUE(detailsDisabled());

    select("Dr. Anna Schmidt");
    EXPECT_TRUE(detailsEnabled());
    EXPECT_EQ(form->txtCustomerNr->text(), "C-1002");
    EXPECT_EQ(form->txtEMail->text(), "praxis@schmidt.example.net");
    EXPECT_EQ(entries(form->lstMSNs), QStringList({"Praxis Dr. Anna Schmidt - Notdienst [0301234503]",
                                                   "Praxis Dr. Anna Schmidt [0301234502]"}));
}

TEST_F(CustomerConfig, SaveWritesTheSixColumnsAndRenamesTheEntryInPlace)
{
    select("Baker & Sons");
    form->txtCustomersName->setText("Zed's Plumbing");
    form->txtAddress->setPlainText("Mill Lane 4\nExample Town");
    form->txtTelephone->setText("030 999");
    form->txtNotes->setText("");
    form->cmdSave_Click();

    // `concat_ws` joins the six columns with '|'. The empty Notes leaves a trailing '|', and the
    // address line break is stored as CR LF.
    EXPECT_EQ(scalar("select concat_ws('|', DisplayName, CustomerNr, Address, Tel, EMail, Notes) "
                     "from ardena_client.customers where ID=1"),
              "Zed's Plumbing|C-1001|Mill Lane 4\r\nExample Town|030 999|office@bakerandsons.example.org|");
    // Renamed where it stood; not sorted again.
    EXPECT_EQ(form->lstCustomers->item(1)->text(), "Zed's Plumbing");
    // A successful save reports on the subtitle's second label and shows no message box.
    EXPECT_EQ(Subtitle().lblText[1]->text(), "saved settings");
    EXPECT_TRUE(MessageBox::shown().empty());
}

TEST_F(CustomerConfig, SavingACustomerAnotherDeskDeletedWritesNothing)
{
    select("Greenfield IT");
    // The customer is deleted after it was selected, so the save finds no row to update.
    sql("delete from ardena_client.customers where ID=3");
    form->txtCustomerNr->setText("G-1");
    form->cmdSave_Click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena 3 Control Center");
    EXPECT_EQ(MessageBox::shown()[0].text, "Customer not found in database!");
    EXPECT_EQ(MessageBox::shown()[0].icon, MessageBox::Icon::None);
    EXPECT_EQ(scalar("select count(*) from ardena_client.customers where CustomerNr='G-1'"), "0");
}

TEST_F(CustomerConfig, NewCustomerIsAppendedUnselectedWithItsOwnID)
{
    select("Greenfield IT");
    // Reusing an existing name is allowed; the two entries differ only by ID.
    answerName("Baker & Sons"); // a second customer of the same name
    EXPECT_EQ(asked, "Ardena 3 Control Center|Please enter the new customer's name");
    ASSERT_EQ(form->lstCustomers->count(), 5);
    EXPECT_EQ(form->lstCustomers->item(4)->text(), "Baker & Sons");
    // The new entry is added unselected, so the selection stays on the customer picked before.
    EXPECT_EQ(form->lstCustomers->selectedItems().first()->text(), "Greenfield IT");
    const QString newID = scalar("select max(ID) from ardena_client.customers");
    // `customerIDs` runs parallel to the list rows, so its last element is the ID of the appended
    // row: the table's highest.
    EXPECT_EQ(form->customerIDs.back(), newID.toInt());
    EXPECT_NE(form->customerIDs[1], form->customerIDs[4]);

    form->lstCustomers->setCurrentRow(4);
    EXPECT_EQ(form->txtCustomersName->text(), "Baker & Sons");
    EXPECT_EQ(form->txtCustomerNr->text(), "");
    EXPECT_EQ(form->lstMSNs->count(), 0);
    EXPECT_TRUE(detailsEnabled());
}

// The latin1 columns would turn them into "?": refused, the text kept for mending.
TEST_F(CustomerConfig, CharactersOutsideTheCodePageAreRefusedAndKept)
{
    // Despite its name, `name` holds the query that reads customer 3's stored name.
    const QString name = "select DisplayName from ardena_client.customers where ID=3";
    select("Greenfield IT");
    form->txtCustomersName->setText("Zeta Ω 中");
    form->cmdSave_Click();
    // Each refused character is listed with its code point, and the advice follows after CR LF.
    EXPECT_EQ(lastBoxText(), "The database cannot store these characters: Ω (U+03A9), 中 (U+4E2D)\r\n"
                             "Please replace or remove them.");
    EXPECT_EQ(scalar(name), "Greenfield IT");
    EXPECT_EQ(form->txtCustomersName->text(), "Zeta Ω 中");
    EXPECT_FALSE(frmSubtitle::busy());

    // MySQL's latin1 is the Windows-1252 code page, which does hold €, „, “ and –, so this name is
    // stored.
    form->txtCustomersName->setText("Zeta € „Co“ – 1");
    form->cmdSave_Click();
    EXPECT_EQ(scalar(name), "Zeta € „Co“ – 1");

    // The new-customer box asks again with what was typed.
    InputBox::script({"Ωmega", "Omega"});
    form->cmdNew_Click();
    ASSERT_EQ(InputBox::asked().size(), 2u);
    EXPECT_EQ(InputBox::asked()[1].defaultText, "Ωmega");
    EXPECT_EQ(scalar("select group_concat(DisplayName) from ardena_client.customers where DisplayName like '%mega'"),
              "Omega");
}

TEST_F(CustomerConfig, EmptyOrCancelledNameAddsNothing)
{
    // An empty answer stands for cancel, and the four demo customers stay four.
    answerName("");
    EXPECT_EQ(form->lstCustomers->count(), 4);
    EXPECT_EQ(scalar("select count(*) from ardena_client.customers"), "4");
}

TEST_F(CustomerConfig, DeleteAsksThenFreesTheMSNs)
{
    select("Dr. Anna Schmidt");
    // Both answers are queued at once: No is used by the first delete and Yes by the second.
    MessageBox::script({MessageBox::Answer::No, MessageBox::Answer::Yes});
    form->cmdDelete_Click();
    EXPECT_EQ(scalar("select count(*) from ardena_client.customers where ID=2"), "1");
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].text,
              "Are you really sure you want to delete this customer?\r\nThere is no way to undo this action!");
    EXPECT_EQ(MessageBox::shown()[0].buttons, MessageBox::Buttons::YesNo);

    form->cmdDelete_Click();
    EXPECT_EQ(scalar("select count(*) from ardena_client.customers where ID=2"), "0");
    // The two freed MSNs get CustomerID -1, the same ID as the one MSN that had no customer.
    EXPECT_EQ(scalar("select group_concat(MSN order by MSN) from ardena_client.msn_data where CustomerID=-1"),
              "0301234502,0301234503,0401234504");
    EXPECT_EQ(entries(form->lstCustomers), QStringList({"<none>", "Baker & Sons", "Greenfield IT"}));
    EXPECT_EQ(form->customerIDs, (std::vector<int>{-1, 1, 3}));
    // After a delete nothing is selected, so the details are cleared and locked.
    EXPECT_TRUE(form->lstCustomers->selectedItems().isEmpty());
    EXPECT_EQ(form->txtCustomersName->text(), "");
    EXPECT_EQ(form->lstMSNs->count(), 0);
    EXPECT_TRUE(detailsDisabled());

    select("<none>");
    EXPECT_EQ(form->lstMSNs->count(), 3);
}

// An account that may delete customers but not free their MSNs: the delete must not half happen.
TEST_F(CustomerConfig, DeleteIsOneTransaction)
{
    // A leftover account of this name is dropped first so that `create user` does not fail.
    sql("drop user if exists 'cfg_half'@'%'");
    sql("create user 'cfg_half'@'%' identified by 'half'");
    // The account may delete the customer but can't update `msn_data`, so freeing the MSNs fails
    // after the delete step.
    sql("grant select, delete on ardena_client.customers to 'cfg_half'@'%'");
    sql("grant select on ardena_client.msn_data to 'cfg_half'@'%'");
    db::Connection half;
    half.Open(test::TestDatabase::host(), "cfg_half", "half");
    EXPECT_THROW(DeleteCustomer(half, 2), db::Error);
    half.Close();
    sql("drop user 'cfg_half'@'%'");
    EXPECT_EQ(scalar("select count(*) from ardena_client.customers where ID=2"), "1");
    EXPECT_EQ(scalar("select count(*) from ardena_client.msn_data where CustomerID=2"), "2");
}

TEST_F(CustomerConfig, BoxesStopAtTheirColumnsWidth)
{
    select("Baker & Sons");
    form->txtAddress->setPlainText(QString(30, 'a') + "\n" + QString(30, 'b'));
    // 30 + CR LF + 18 fill the 50 characters of Address.
    EXPECT_EQ(form->txtAddress->toPlainText(), QString(30, 'a') + "\n" + QString(18, 'b'));
    // The one-line boxes are limited through `maxLength`, which counts no line breaks.
    EXPECT_EQ(form->txtCustomersName->maxLength(), 50);
    EXPECT_EQ(form->txtNotes->maxLength(), 500);
}

} // namespace
