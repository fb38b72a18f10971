// The MSN configuration window: opening, loading an MSN, greeting size, customer, language, defaults, editor state.
#include "tests/desk/config/MsnConfigFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

namespace {

// Uses the shared fixture unchanged.
class MsnConfigOpen : public MsnConfigWindow {};

TEST_F(MsnConfigOpen, ListFollowsTheCallWindowAndShowsTheFirstMsn)
{
    // Opening fills the list from the call window and loads its first MSN, with greeting size 28
    // and the English defaults.
    open();
    EXPECT_EQ(form->windowTitle(), "Ardena II - MSN Configuration");
    EXPECT_EQ(msnList(), clientList());
    EXPECT_EQ(form->lstConfigmsn->currentRow(), 0);
    EXPECT_EQ(form->lblSelectedMSN->text(), "0301234501");
    EXPECT_EQ(form->txtConfigcompanyname->text(), "Baker & Sons Plumbing");
    EXPECT_TRUE(form->chkGreetingmessageSize->isChecked());
    EXPECT_EQ(form->sldGreetingmessageSize->value(), 28);
    EXPECT_EQ(form->lblGreetingmessageSize->text(), "28");
    EXPECT_TRUE(form->txtConfiggreetingmsg->toPlainText().startsWith("Baker & Sons Plumbing, good morning"));
    EXPECT_EQ(form->txtConfigInfo->toPlainText().count('\n'), 1); // CR LF shows as one line break
    EXPECT_EQ(form->cmbCustomer->currentText(), "Baker & Sons");
    EXPECT_EQ(form->cmbLanguages->currentText(), "English");
    EXPECT_EQ(form->fraYouveBeen->title(), "You've been...");
    EXPECT_TRUE(form->chkConfigSetYouvebeen->isChecked());
    EXPECT_EQ(form->cmbConfigyouvebeen->currentText(), "called");
    EXPECT_TRUE(form->cmbConfigyouvebeen->isEnabled());
    EXPECT_EQ(form->cmbConfigthecaller->currentText(), "asks for a call back");
    EXPECT_FALSE(form->chkConfigprintersend->isChecked());
    EXPECT_EQ(form->sstMsgType->currentIndex(), 0);
    EXPECT_EQ(form->sstButtons->currentIndex(), 0);
    EXPECT_TRUE(form->cmdConfigDelete->isEnabled());
    EXPECT_TRUE(form->cmdConfigSave[1]->isEnabled());
    // Only the customers of the list; "Print" rows are no recipients.
    EXPECT_EQ(form->cmbCustomer->count(), 4);
    EXPECT_EQ(form->lstMessages[2]->count(), 1);
}

TEST_F(MsnConfigOpen, RecipientRowsMatchListEntries)
{
    open();
    pick("0401234504");
    // The first recipient is checked and the second unchecked; selecting a row fills the editors
    // with that row.
    ASSERT_EQ(form->lstMessages[0]->count(), 2);
    EXPECT_EQ(form->lstMessages[0]->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form->lstMessages[0]->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->txtName[0]->text(), "Reception");
    form->lstMessages[0]->setCurrentRow(1);
    EXPECT_EQ(form->txtName[0]->text(), "Jane Hart");
    EXPECT_EQ(form->txtAddress[0]->text(), "j.hart@northwind.example.org");
    // SMS has none: its boxes are empty and off.
    EXPECT_EQ(form->lstMessages[1]->count(), 0);
    EXPECT_FALSE(form->txtName[1]->isEnabled());
    EXPECT_FALSE(form->cmdDelete[1]->isEnabled());
    EXPECT_TRUE(form->cmdAdd[1]->isEnabled());
}

TEST_F(MsnConfigOpen, GreetingSizeControls)
{
    // Each row gives a stored greeting and the controls expected after reloading it.
    const struct {
        const char *stored;
        bool ticked;
        int slider;
        const char *label;
        const char *text;
    } rows[] = {
        {"$S12Hello", true, 12, "12", "Hello"},
        {"$S05Hi", true, 5, "05", "Hi"},
        {"Plain $S12", false, 3, "", "Plain $S12"},
        {"$S99Big", true, 48, "48", "Big"}, // outside the slider: its nearest end
        {"$S", true, 3, "03", ""},
    };
    open();
    for (const auto &row : rows) {
        // Changes the first MSN's greeting behind the dialog.
        sql("update ardena_client.msn_data set GreetingMsg=? where MSN='0301234501'", {row.stored});
        // Reloads the selected MSN from the database without changing the selection.
        form->lstConfigmsn_Click();
        EXPECT_EQ(form->chkGreetingmessageSize->isChecked(), row.ticked) << row.stored;
        EXPECT_EQ(form->sldGreetingmessageSize->value(), row.slider) << row.stored;
        EXPECT_EQ(form->sldGreetingmessageSize->isEnabled(), row.ticked) << row.stored;
        EXPECT_EQ(form->lblGreetingmessageSize->text(), row.label) << row.stored;
        EXPECT_EQ(form->txtConfiggreetingmsg->toPlainText(), row.text) << row.stored;
    }
    // Ticking starts at 24; unticking goes back to 3 with an empty label.
    form->chkGreetingmessageSize->click();
    form->chkGreetingmessageSize->click();
    EXPECT_EQ(form->sldGreetingmessageSize->value(), 24);
    EXPECT_EQ(form->lblGreetingmessageSize->text(), "24");
    EXPECT_TRUE(form->lblGreetingmessageSize->isEnabled());
    form->sldGreetingmessageSize->setValue(7);
    // The label always shows two digits.
    EXPECT_EQ(form->lblGreetingmessageSize->text(), "07");
    form->chkGreetingmessageSize->click();
    EXPECT_EQ(form->sldGreetingmessageSize->value(), 3);
    EXPECT_EQ(form->lblGreetingmessageSize->text(), "");
    EXPECT_FALSE(form->sldGreetingmessageSize->isEnabled());
}

TEST_F(MsnConfigOpen, CustomerByStoredId)
{
    sql("insert into ardena_client.customers (ID, DisplayName) values (77, '!First')");
    // Customer 99 does not exist; the added "!First" sorts before the other display names because
    // '!' comes before letters.
    sql("update ardena_client.msn_data set CustomerID=99 where MSN='0301234502'");
    open();
    pick("0401234504");
    EXPECT_EQ(form->cmbCustomer->currentText(), "<none>");
    pick("0301234502"); // no such customer: the first by display name
    EXPECT_EQ(form->cmbCustomer->currentText(), "!First");
    pick("0891234505");
    EXPECT_EQ(form->cmbCustomer->currentText(), "Greenfield IT");
}

TEST_F(MsnConfigOpen, LanguageAndDefaultAnswers)
{
    open();
    // Deutsch brings German captions and a list of three answers, with entry 1 preselected.
    pick("0301234502"); // German, defaults 1 and 1
    EXPECT_EQ(form->cmbLanguages->currentText(), "Deutsch");
    EXPECT_EQ(form->fraTheCaller->title(), "Der Anrufer...");
    EXPECT_EQ(form->cmbConfigyouvebeen->count(), 3);
    EXPECT_EQ(form->cmbConfigyouvebeen->currentIndex(), 1);


    // One entry preselects nothing; a stored default inside the list replaces the second entry.
    sql("delete from ardena_master.selection_youvebeen where LangID=1 and EntryID>0");
    // StdYouveBeen -1 leaves the box unticked; StdTheCaller 0 selects entry 0 and ticks its box.
    sql("update ardena_client.msn_data set StdYouveBeen=-1, StdTheCaller=0 where MSN='0891234505'");
    pick("0891234505");
    EXPECT_EQ(form->cmbConfigyouvebeen->count(), 1);
    EXPECT_EQ(form->cmbConfigyouvebeen->currentIndex(), -1);
    EXPECT_FALSE(form->chkConfigSetYouvebeen->isChecked());
    EXPECT_EQ(form->cmbConfigthecaller->currentIndex(), 0);
    EXPECT_TRUE(form->chkConfigSetThecaller->isChecked());

    // The user's language choice refills both lists.
    form->cmbLanguages->setCurrentIndex(1);
    EXPECT_EQ(form->cmbConfigthecaller->currentText(), "bittet um Rückruf");
    // Unticking keeps the list's choice and only disables it.
    form->chkConfigSetThecaller->click();
    EXPECT_FALSE(form->cmbConfigthecaller->isEnabled());
    EXPECT_EQ(form->cmbConfigthecaller->currentIndex(), 1);
}

// An unknown language (or a new MSN's 0) shows none, never the one shown
// before, and a save keeps the stored language and defaults.
TEST_F(MsnConfigOpen, UnknownLanguageShowsNoneAndSaveKeepsIt)
{
    // One string with language, you've-been and caller, as "lang/youvebeen/thecaller".
    const QString stored = "select concat(StdLanguage, '/', StdYouveBeen, '/', StdTheCaller) from "
                           "ardena_client.msn_data where MSN=?";
    // Language 99 is unknown; Deutsch is picked first so that a stale list would show.
    sql("update ardena_client.msn_data set StdLanguage=99, StdYouveBeen=2, StdTheCaller=3 where MSN='0401234504'");
    open();
    pick("0301234502"); // Deutsch
    pick("0401234504");
    EXPECT_EQ(form->cmbLanguages->currentIndex(), -1);
    EXPECT_EQ(form->cmbConfigyouvebeen->count(), 0);
    EXPECT_EQ(form->cmbConfigthecaller->count(), 0);
    EXPECT_FALSE(form->chkConfigSetYouvebeen->isChecked());
    EXPECT_FALSE(form->cmbConfigthecaller->isEnabled());
    EXPECT_EQ(form->fraYouveBeen->title(), "(You've been...)");
    // The save keeps 99/2/3, since the user changed none of them.
    form->cmdConfigSave_Click(0);
    EXPECT_EQ(scalar(stored, {"0401234504"}), "99/2/3");

    // A new MSN starts without a language and is stored as 0/-1/-1.
    InputBox::script({"0309999"});
    pick("0301234502");
    form->cmdConfigNew_Click();
    EXPECT_EQ(form->cmbLanguages->currentIndex(), -1);
    form->cmdConfigSave_Click(0);
    EXPECT_EQ(scalar(stored, {"0309999"}), "0/-1/-1");

    // Picking a language stores it with its defaults.
    form->cmbLanguages->setCurrentIndex(form->cmbLanguages->findText("Deutsch"));
    // Deutsch is stored as 2; the unticked box stores -1, and the newly ticked caller box stores
    // its list's choice, 1.
    form->chkConfigSetThecaller->click();
    form->cmdConfigSave_Click(0);
    EXPECT_EQ(scalar(stored, {"0309999"}), "2/-1/1");
}

TEST_F(MsnConfigOpen, WithoutMsnsOnlyCreateWorks)
{
    // With no MSNs for the client the list is empty; only the list and the create button stay
    // enabled.
    clientMSN.clear();
    open();
    EXPECT_EQ(form->lstConfigmsn->count(), 0);
    EXPECT_TRUE(form->lstConfigmsn->isEnabled());
    EXPECT_TRUE(form->cmdConfigNew->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *>{form->txtConfigcompanyname, form->txtConfiggreetingmsg,
             form->chkGreetingmessageSize, form->sldGreetingmessageSize, form->cmbCustomer, form->cmbLanguages,
             form->chkConfigSetYouvebeen, form->txtConfigmoreinfos, form->chkConfigprintersend, form->cmdAdd[0],
             form->txtConfigButtonCaption[0], form->cmbConfigButtonAction[0], form->txtConfigImpInfo,
             form->txtConfigInfo, form->cmdConfigDelete, form->cmdConfigSave[0], form->cmdConfigSave[1]})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(form->cmbCustomer->currentIndex(), -1);
    EXPECT_EQ(form->lblGreetingmessageSize->text(), "");
}

TEST_F(MsnConfigOpen, ButtonsLoadWithTheirActionRule)
{
    open();
    // Button 2 of this MSN opens with parameters and a directory, so that field is on; for Print
    // it is off, and its link is labelled "File".
    pick("0891234505"); // button 2: Open with parameters and directory
    EXPECT_TRUE(form->txtConfigButtonParameters[1]->isEnabled());
    pick("0301234501"); // button 2: Print
    EXPECT_EQ(form->cmbConfigButtonAction[1]->currentIndex(), 2);
    EXPECT_FALSE(form->txtConfigButtonParameters[1]->isEnabled());
    EXPECT_FALSE(form->txtConfigButtonDirectory[1]->isEnabled());
    EXPECT_EQ(form->lblConfigButtonLink[1]->text(), "File");
    EXPECT_EQ(form->lblConfigButtonLink[2]->text(), "Number");
    EXPECT_FALSE(form->cmdLinkSelect[2]->isEnabled());
    // Tab 0 has an icon and tab 3 has none.
    EXPECT_FALSE(form->sstButtons->tabIcon(0).isNull());
    EXPECT_TRUE(form->sstButtons->tabIcon(3).isNull());
    // A button without a row: empty and without action, its fields off.
    EXPECT_EQ(form->txtConfigButtonCaption[7]->text(), "");
    EXPECT_FALSE(form->txtConfigButtonCaption[7]->isEnabled());
    EXPECT_TRUE(form->cmbConfigButtonAction[7]->isEnabled());
}

TEST_F(MsnConfigOpen, MenuOpensTheWindowAndReloadsTheClient)
{
    window->mnuMSNConfiguration->setEnabled(true);
    selectClient("0401234504");
    // The company name is changed behind the call window, so the reload after closing must show
    // it.
    sql("update ardena_client.msn_data set CompanyName='Changed meanwhile' where MSN='0401234504'");
    QString seen;
    // Runs once the modal dialog's event loop is running: it notes the shown MSN and closes the
    // dialog, so trigger returns.
    QTimer::singleShot(0, [&] {
        auto *dialog = window->findChild<frmMsnConfig *>();
        if (!dialog)
            return;
        seen = dialog->lblSelectedMSN->text();
        dialog->reject();
    });
    window->mnuMSNConfiguration->trigger();
    // The dialog opens on the first MSN, not on the call window's client, and closing it reloads
    // that client.
    EXPECT_EQ(seen, "0301234501");
    EXPECT_EQ(window->txtCompname->text(), "Changed meanwhile");
}

} // namespace
