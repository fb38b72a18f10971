// The client display of the call window against the demo data: load, type boxes, buttons, answers, preview.
#include "desk/core/frmArdena.h"
#include "desk/core/frmPreview.h"
#include "tests/desk/core/CallWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>

namespace {

class ClientWindow : public CallWindowTest {
protected:
    void TearDown() override
    {
        if (frmPreview *preview = frmPreview::Loaded())
            delete preview;
        CallWindowTest::TearDown();
    }

    // The three-state check of the type box with the given index.
    Qt::CheckState box(int type) const { return window->chkMsgType[type]->checkState(); }
};

TEST_F(ClientWindow, LoadShowsNameGreetingAndInformation)
{
    selectClient("0301234501");
    EXPECT_EQ(window->txtCompname->text(), "Baker & Sons Plumbing");
    EXPECT_TRUE(window->txtGrmsg->toPlainText().startsWith("Baker & Sons Plumbing, good morning"));
    // The first client's greeting shows at 28 points; the second client's greeting has no size and
    // falls back to 24.
    EXPECT_EQ(window->txtGrmsg->font().pointSize(), 28);
    const QTextDocument *infos = window->txtInfos->document();
    // The important information comes first as its own bold red block, then an empty block, then
    // the ordinary information.
    EXPECT_EQ(infos->firstBlock().text(), "Burst pipes and flooding: always take the full address!");
    EXPECT_TRUE(infos->firstBlock().begin().fragment().charFormat().font().bold());
    EXPECT_EQ(infos->firstBlock().begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(infos->firstBlock().next().text(), "");
    EXPECT_TRUE(infos->firstBlock().next().next().text().startsWith("Office hours"));

    selectClient("0301234502"); // no important information, greeting without size
    EXPECT_EQ(window->txtGrmsg->font().pointSize(), 24);
    EXPECT_TRUE(window->txtInfos->toPlainText().startsWith("Sprechzeiten"));
    EXPECT_EQ(window->txtMoreinfos->toPlainText(), "Patient seit: ");
}

TEST_F(ClientWindow, DatabaseTextsAreNeverMarkup)
{
    // Markup, an ampersand and an image link are stored in every shown text. Each must appear
    // literally, and the leading "$S20" of the greeting is not part of the shown text.
    sql("update ardena_client.msn_data set ImpInfo=?, Info=?, GreetingMsg=?, CompanyName=? where "
        "MSN='0301234501'",
        {"<b>big</b> & <img src='http://example.test/x.png'>", "<i>plain</i>", "$S20<h1>Hi</h1>",
            "<u>Co</u>"});
    sql("update ardena_master.languages set YouveBeen='<b>bold</b>' where LangID=1");
    selectClient("0301234501");
    EXPECT_TRUE(
        window->txtInfos->toPlainText().startsWith("<b>big</b> & <img src='http://example.test/x.png'>"));
    EXPECT_TRUE(window->txtInfos->toPlainText().endsWith("<i>plain</i>"));
    EXPECT_EQ(window->txtGrmsg->toPlainText(), "<h1>Hi</h1>");
    EXPECT_EQ(window->txtCompname->text(), "<u>Co</u>");
    EXPECT_EQ(window->frmYouveBeen->text(), "<b>bold</b>");
    // The label is set to plain text, so "<b>" is shown and not rendered.
    EXPECT_EQ(window->frmYouveBeen->textFormat(), Qt::PlainText);
}

TEST_F(ClientWindow, RecipientsAndTypeBoxStates)
{
    selectClient("0301234501");
    // The first client has two mail recipients. MsgAddresses[type] runs parallel to the list
    // items, so index 1 is the second recipient's address.
    EXPECT_EQ(window->lstMessages[0]->count(), 2);
    EXPECT_EQ(window->lstMessages[0]->item(0)->text(), "Office");
    EXPECT_EQ(window->MsgAddresses[0][1], "tom.baker@bakerandsons.example.org");
    // Partially checked means some recipients of the type are ticked but not all.
    EXPECT_EQ(box(0), Qt::PartiallyChecked);
    EXPECT_EQ(box(1), Qt::Unchecked);
    EXPECT_TRUE(window->chkMsgType[1]->isEnabled());
    // This fails only if type 2 is enabled while its list is empty.
    EXPECT_FALSE(window->chkMsgType[2]->isEnabled() && window->lstMessages[2]->count() == 0);
    EXPECT_EQ(window->sstMsgType->currentIndex(), 0);

    selectClient("0301234503");
    EXPECT_EQ(box(0), Qt::Checked);
    EXPECT_EQ(box(1), Qt::Checked);
    EXPECT_FALSE(window->chkMsgType[2]->isEnabled());
    EXPECT_EQ(box(2), Qt::Unchecked);
    EXPECT_EQ(window->lstMessages[2]->count(), 0);
}

TEST_F(ClientWindow, TypeBoxTicksItsListAndTicksMoveTheBox)
{
    selectClient("0401234504");
    QListWidget *mail = window->lstMessages[0];
    ASSERT_EQ(mail->count(), 2);
    EXPECT_EQ(box(0), Qt::PartiallyChecked);

    // A click on the box moves partial to checked and checked to unchecked, ticking or clearing
    // every recipient in the list.
    window->chkMsgType[0]->click(); // greyed -> all
    EXPECT_EQ(box(0), Qt::Checked);
    EXPECT_EQ(mail->item(1)->checkState(), Qt::Checked);
    window->chkMsgType[0]->click(); // all -> none
    EXPECT_EQ(box(0), Qt::Unchecked);
    EXPECT_EQ(mail->item(0)->checkState(), Qt::Unchecked);

    // Clicking a type box does not change the visible tab.
    window->sstMsgType->setCurrentIndex(2);
    window->chkMsgType[2]->click();
    EXPECT_EQ(window->sstMsgType->currentIndex(), 2);

    // The recipient ticks drive the box: none gives Unchecked (0), one of two gives
    // PartiallyChecked (1), and both give Checked (2).
    mail->item(0)->setCheckState(Qt::Checked); // one by one: 0 -> 2 -> 1
    EXPECT_EQ(box(0), Qt::PartiallyChecked);
    mail->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(box(0), Qt::Checked);
}

TEST_F(ClientWindow, PrintDefault)
{
    // The print box is enabled by hand first. Its default tick follows whether the client has a
    // type-3 address row: 0301234502 has one and 0301234501 does not, and deleting the row removes
    // the tick.
    window->chkMsgType[3]->setEnabled(true);
    selectClient("0301234502");
    EXPECT_TRUE(window->chkMsgType[3]->isChecked());
    selectClient("0301234501");
    EXPECT_FALSE(window->chkMsgType[3]->isChecked());
    sql("delete from ardena_client.msn_address where MSN='0301234502' and MessageType=3");
    selectClient("0301234502");
    EXPECT_FALSE(window->chkMsgType[3]->isChecked());
}

TEST_F(ClientWindow, LanguageAndAnswerDefaults)
{
    // German is row 1 of the language list. The default entries 1 and 1 select the second answer
    // of each box, and the German "you've been" box holds three entries.
    selectClient("0301234502"); // German, entries 1 and 1
    EXPECT_EQ(window->lstLanguages->currentRow(), 1);
    EXPECT_EQ(window->frmYouveBeen->text(), "Sie wurden...");
    EXPECT_EQ(window->cmbYouvebeen->count(), 3);
    EXPECT_EQ(window->cmbYouvebeen->currentText(), "um Rückruf gebeten");
    EXPECT_EQ(window->cmbThecaller->currentIndex(), 1);

    selectClient("0401234504"); // English, defaults -1: nothing chosen
    EXPECT_EQ(window->lstLanguages->currentRow(), 0);
    EXPECT_EQ(window->frmTheCaller->text(), "The caller...");
    EXPECT_EQ(window->cmbYouvebeen->currentIndex(), -1);
    EXPECT_EQ(window->cmbYouvebeen->currentText(), "");

    // The English box holds entries 0 to 3, so the default 4 selects nothing while 3 selects the
    // last entry.
    sql("update ardena_client.msn_data set StdYouveBeen=4, StdTheCaller=3 where MSN='0401234504'");
    selectClient("0401234504"); // 4 is past the four English entries, 3 is the last
    EXPECT_EQ(window->cmbYouvebeen->currentIndex(), -1);
    EXPECT_EQ(window->cmbThecaller->currentIndex(), 3);

    // Language 77 does not exist. English is chosen and applied first, and it stays selected after
    // the reload.
    sql("update ardena_client.msn_data set StdLanguage=77 where MSN='0301234502'");
    window->lstLanguages->setCurrentRow(0);
    window->lstLanguages_Click();
    selectClient("0301234502"); // unknown language: English stays
    EXPECT_EQ(window->lstLanguages->currentRow(), 0);
    EXPECT_EQ(window->cmbYouvebeen->currentText(), "asked to call back");
}

TEST_F(ClientWindow, ButtonsAndLayers)
{
    // A configured button shows its caption, is enabled and may carry an icon; an unconfigured one
    // shows "Button n", disabled and without an icon.
    selectClient("0891234505");
    EXPECT_EQ(window->cmdExtbutton[0]->text(), "Status page");
    EXPECT_TRUE(window->cmdExtbutton[0]->isEnabled());
    EXPECT_FALSE(window->cmdExtbutton[0]->icon().isNull());
    EXPECT_EQ(window->cmdExtbutton[2]->text(), "Button 3");
    EXPECT_FALSE(window->cmdExtbutton[2]->isEnabled());
    EXPECT_TRUE(window->cmdExtbutton[2]->icon().isNull());

    selectClient("0401234504");
    EXPECT_EQ(window->cmdExtbutton[0]->text(), "Conflict check");
    EXPECT_TRUE(window->cmdExtbutton[0]->isEnabled());
    EXPECT_TRUE(window->cmdExtbutton[0]->icon().isNull());
    // Loading another client puts the earlier client's button back to its default caption.
    EXPECT_EQ(window->cmdExtbutton[4]->text(), "Button 5"); // the earlier client's button is gone

    // The shift button switches layers: indexes 0 and 5 are on layer 1 and 6 and 11 on layer 2.
    // The chosen layer is kept when the client changes.
    window->cmdButtonShift->click();
    EXPECT_EQ(window->cmdButtonShift->text(), "<");
    EXPECT_EQ(window->fraButtons->title(), "Buttons - Layer 2");
    EXPECT_TRUE(window->cmdExtbutton[0]->isHidden());
    EXPECT_FALSE(window->cmdExtbutton[6]->isHidden());
    selectClient("0301234501"); // the layer survives a client change
    EXPECT_EQ(window->cmdButtonShift->text(), "<");
    window->cmdButtonShift->click();
    EXPECT_EQ(window->fraButtons->title(), "Buttons - Layer 1");
    EXPECT_FALSE(window->cmdExtbutton[5]->isHidden());
    EXPECT_TRUE(window->cmdExtbutton[11]->isHidden());
}

TEST_F(ClientWindow, LoadRestartsTheDuration)
{
    selectClient("0301234501");
    // clock is the fixture's controlled clock. After 65 s, loading even the same client sets
    // callStartTime to the new time.
    clock.advance(65000);
    selectClient("0301234501");
    EXPECT_EQ(callStartTime, clock.now());
}

TEST_F(ClientWindow, InitialsCutToThree)
{
    // The maximum length is lifted so the cut to three letters comes from the window's own
    // handling of the box, leaving "ABC" with the cursor at its end.
    window->txtUserInitials->setMaxLength(32767);
    window->txtUserInitials->setText("ABCD");
    EXPECT_EQ(window->txtUserInitials->text(), "ABC");
    EXPECT_EQ(window->txtUserInitials->cursorPosition(), 3);
}

TEST_F(ClientWindow, TypedAnswerCountsAsTyped)
{
    selectClient("0301234501");
    // An edit text that matches no entry counts as typed: the index is -1 and the text is kept.
    // The other box keeps its default index 1.
    window->cmbYouvebeen->setEditText("dropped by");
    const CallInputs in = window->CurrentCallInputs();
    EXPECT_EQ(in.clientMSN, "0301234501");
    EXPECT_EQ(in.youveBeenIndex, -1);
    EXPECT_EQ(in.youveBeenText, "dropped by");
    EXPECT_EQ(in.theCallerIndex, 1);
}

TEST_F(ClientWindow, PreviewNeedsAClient)
{
    // With no client loaded, the preview shows exactly one box and opens no window.
    window->cmdPreview_Click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown().back().title, "Ardena II");
    EXPECT_EQ(MessageBox::shown().back().text, "No client selected!");
    EXPECT_EQ(frmPreview::Loaded(), nullptr);
}

TEST_F(ClientWindow, PreviewShowsEveryTypeAndRendersHtml)
{
    // The language-1 mail text is made HTML, so the preview renders it in WebBrowser1[0] and hides
    // the plain text box of that tab.
    sql("update ardena_master.message set Text=? where LangID=1 and MessageType=0",
        {"<html><body><p>Call from <b>%CallerPerson%</b></p></body></html>"});
    selectClient("0301234501");
    window->txtCallperson->setText("Ann Lee");
    window->cmdPreview_Click();
    frmPreview *preview = frmPreview::Loaded();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(window->chkOnTop->isChecked());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->isModal());
    EXPECT_EQ(preview->txtRecipient[1]->text(), "(SMS address/number)@sms.example.net");
    EXPECT_TRUE(preview->txtPreview[0]->isHidden());
    EXPECT_EQ(preview->WebBrowser1[0]->toPlainText().trimmed(), "Call from Ann Lee");
    EXPECT_FALSE(preview->txtRecipient[0]->isHidden());
    EXPECT_TRUE(
        preview->txtPreview[3]->toPlainText().startsWith("Telephone message for Baker & Sons Plumbing"));
    // Fax shows "n/a" in its sent field.
    EXPECT_EQ(preview->txtMsgSent[2]->text(), "n/a");

    // A second preview refills the window already open instead of making a new one, and the
    // LockTab set by hand survives.
    preview->LockTab = 2;
    window->cmdPreview_Click(); // refills the open window, LockTab kept
    EXPECT_EQ(frmPreview::Loaded(), preview);
    EXPECT_EQ(preview->LockTab, 2);
}

// What was typed about the caller reads as typed in an HTML text; the stored
// header keeps its markup; subject and the plain Print text stay as typed.
TEST_F(ClientWindow, PreviewShowsTypedMarkupAsText)
{
    // An HTML header is set and placed into an HTML mail text, so stored markup and typed markup
    // meet in one message.
    sql("update ardena_master.settings set MailHeader=?", {"<h1>Telephone message</h1>"});
    sql("update ardena_master.message set Text=? where LangID=1 and MessageType=0",
        {"<html><body>%Header%<p>Call from %CallerPerson%</p></body></html>"});
    selectClient("0301234501");
    const QString typed = "<b>x</b> & \"y\"";
    window->txtCallperson->setText(typed);
    window->cmdPreview_Click();
    frmPreview *preview = frmPreview::Loaded();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->txtPreview[0]->isHidden());
    // The header's markup is rendered while the typed name reads literally, so it was escaped
    // before rendering.
    EXPECT_EQ(preview->WebBrowser1[0]->toPlainText().trimmed(), "Telephone message\nCall from " + typed);
    // The subject and the print text are plain and show the typed markup unchanged.
    EXPECT_TRUE(preview->txtSubject[0]->text().endsWith("from " + typed));
    EXPECT_TRUE(preview->txtPreview[3]->toPlainText().contains("Caller: " + typed));
}

} // namespace
