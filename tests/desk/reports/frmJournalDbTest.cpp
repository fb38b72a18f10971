// The journal over the call window: the tree of a month, its buttons, loading a note back and viewing a delivery.
#include "desk/core/frmPreview.h"
#include "desk/reports/frmJournal.h"
#include "tests/desk/core/CallWindowFixture.h"
#include "tests/desk/reports/JournalDbFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// TearDown deletes a preview that is still loaded before the base teardown, so it cannot outlive
// its test.
class JournalWindow : public CallWindowTest {
protected:
    void TearDown() override
    {
        if (frmPreview *preview = frmPreview::Loaded())
            delete preview;
        CallWindowTest::TearDown();
    }

    // Flattens two levels: each note's text, then its deliveries indented by two spaces. Deeper
    // nodes are not read.
    static QStringList tree(const QTreeWidget *trv)
    {
        QStringList texts;
        for (int i = 0; i < trv->topLevelItemCount(); ++i) {
            texts << trv->topLevelItem(i)->text(0);
            for (int c = 0; c < trv->topLevelItem(i)->childCount(); ++c)
                texts << QStringLiteral("  ") + trv->topLevelItem(i)->child(c)->text(0);
        }
        return texts;
    }
};

// Only the selected client's May notes appear. The 30 April note and the other MSN's note are left
// out. Delivery kind 0 reads "E-Mail to" plus its name, and kind 3 reads "Print".
TEST_F(JournalWindow, OpensOnTheCallWindowsClientAndMonth)
{
    // note returns the new note's ID, which delivery needs to attach a delivery to it.
    const int first = journal::note("0301234501", "2024-05-02");
    journal::delivery(first, 0, "Office");
    journal::delivery(first, 3, "");
    journal::note("0301234501", "2024-05-20", "", "18:00:00");
    journal::note("0301234501", "2024-04-30");
    journal::note("0301234502", "2024-05-03");
    selectClient("0301234501");
    frmJournal journalWindow(window.get());
    EXPECT_EQ(journalWindow.windowTitle(), "Ardena II - Journal");
    EXPECT_EQ(journalWindow.cmbMSNList->currentIndex(), window->cmbCompname->currentIndex());
    EXPECT_EQ(journalWindow.cmbMSNList->currentText(), "Baker & Sons Plumbing [0301234501]");
    EXPECT_EQ(journalWindow.cmbMonth->currentText(), "May");
    EXPECT_EQ(journalWindow.cmbYear->currentText(), "2024");
    EXPECT_EQ(tree(journalWindow.trvJournal),
              QStringList({"2024-05-02 09:15:00 Baker & Sons Plumbing (0301234501) <- 0307654321",
                           "  2024-05-02 09:16:00 E-Mail to Office", "  2024-05-02 09:16:00 Print",
                           "2024-05-20 18:00:00 Baker & Sons Plumbing (0301234501) <- "}));
    EXPECT_TRUE(journalWindow.trvJournal->topLevelItem(1)->font(0).bold());
    // The last delivery of the last note that has deliveries is selected.
    EXPECT_EQ(journalWindow.trvJournal->currentItem()->text(0), "2024-05-02 09:16:00 Print");
    EXPECT_TRUE(journalWindow.cmdViewMessage->isEnabled());
    EXPECT_TRUE(journalWindow.cmdViewMessage->isDefault());
    EXPECT_TRUE(journalWindow.cmdOpenContent->isEnabled());

    // Clicking a note node rather than a delivery makes Open Content the default button and
    // disables View Message.
    journalWindow.trvJournal_NodeClick(journalWindow.trvJournal->topLevelItem(1));
    EXPECT_TRUE(journalWindow.cmdOpenContent->isDefault());
    EXPECT_FALSE(journalWindow.cmdViewMessage->isEnabled());

    // April has only the 30 April note. With no delivery to select, the note itself is selected,
    // so Open Content stays the default.
    journalWindow.cmbMonth->setCurrentIndex(3); // April
    emit journalWindow.cmbMonth->activated(3);
    EXPECT_EQ(tree(journalWindow.trvJournal).size(), 1);
    EXPECT_TRUE(journalWindow.cmdOpenContent->isDefault()); // no delivery: the last note is selected
}

// The combo is filled but has no current entry when the call window has no client selected. The
// tree stays empty and both buttons are disabled, and the double-click and Expand All that follow
// show no message.
TEST_F(JournalWindow, WithoutAClientTheTreeStaysEmpty)
{
    journal::note("0301234501", "2024-05-02");
    frmJournal journalWindow(window.get());
    EXPECT_EQ(journalWindow.cmbMSNList->currentIndex(), -1);
    EXPECT_EQ(journalWindow.cmbMSNList->count(), 5);
    EXPECT_EQ(journalWindow.trvJournal->topLevelItemCount(), 0);
    EXPECT_FALSE(journalWindow.cmdOpenContent->isEnabled());
    EXPECT_FALSE(journalWindow.cmdViewMessage->isEnabled());
    journalWindow.trvJournal_DblClick(); // nothing selected: nothing happens
    journalWindow.cmdExpandAll_Click();
    EXPECT_TRUE(MessageBox::shown().empty());
}

// The note's MSN differs from the call window's client, so the test picks it in the journal's
// combo by its "[MSN]" suffix and emits activated itself. Opening a delivery node loads its parent
// note, accepts the dialog and fills the call window's fields.
TEST_F(JournalWindow, OpenContentLoadsTheNoteIntoTheCallWindow)
{
    const int id = journal::note("0301234502", "2024-05-02");
    journal::delivery(id, 0, "Praxis");
    journal::note("0301234502", "2024-05-03", "");
    selectClient("0301234501");
    frmJournal journalWindow(window.get());
    journalWindow.cmbMSNList->setCurrentIndex(window->cmbCompname->findText("[0301234502]", Qt::MatchEndsWith));
    emit journalWindow.cmbMSNList->activated(journalWindow.cmbMSNList->currentIndex());
    // A delivery node opens its note.
    journalWindow.trvJournal->setCurrentItem(journalWindow.trvJournal->topLevelItem(0)->child(0));
    journalWindow.cmdOpenContent_Click();
    EXPECT_EQ(journalWindow.result(), QDialog::Accepted);
    EXPECT_EQ(window->txtCompname->text(), "Praxis Dr. Anna Schmidt");
    EXPECT_EQ(window->Param2, "0307654321");
    EXPECT_EQ(window->txtCallphonenr->text(), "0307654321");
    EXPECT_EQ(window->txtCallperson->text(), "Ann Lee");
    EXPECT_EQ(window->txtCallcomp->text(), "Lee Consulting");
    EXPECT_EQ(window->txtCallcity->text(), "Berlin");
    EXPECT_EQ(window->cmbYouvebeen->currentText(), "asked to call back");
    EXPECT_EQ(window->cmbThecaller->currentText(), "urgent");
    EXPECT_EQ(window->txtEmailortel->text(), "ann@lee.example");
    EXPECT_EQ(window->txtMoreinfos->toPlainText(), "About the boiler");

    // The second journal takes top-level item 1 to be the 3 May note, which was saved with an
    // empty third argument. Double-clicking it loads an empty Param2, and the phone field reads
    // "unknown".
    frmJournal again(window.get());
    again.trvJournal->setCurrentItem(again.trvJournal->topLevelItem(1));
    again.trvJournal_DblClick();
    EXPECT_EQ(window->Param2, "");
    EXPECT_EQ(window->txtCallphonenr->text(), "unknown");
}

TEST_F(JournalWindow, NoteOfAnUnknownMsnChangesNothing)
{
    // The note's MSN is changed only after the window is built, so the tree still lists it.
    // Opening it then finds no matching client: a message shows, the dialog is not accepted, and
    // the call window stays untouched.
    const int id = journal::note("0301234501", "2024-05-02");
    selectClient("0301234501");
    frmJournal journalWindow(window.get());
    journal::root("update ardena_user.msg_content set MSN='0301234577' where ID=?", {id});
    journalWindow.cmdOpenContent_Click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena II");
    EXPECT_EQ(MessageBox::shown()[0].text, "The selected MSN was not found!");
    EXPECT_NE(journalWindow.result(), QDialog::Accepted);
    EXPECT_EQ(window->txtCallperson->text(), "");
}

TEST_F(JournalWindow, ViewMessageShowsTheDeliveryOnItsLockedTab)
{
    const int id = journal::note("0301234501", "2024-05-02");
    // The test expects this delivery, saved with a fourth argument of 0, to show "not sent yet" in
    // the preview.
    journal::delivery(id, 1, "Tom Baker (mobile)", 0);
    selectClient("0301234501");
    frmJournal journalWindow(window.get());
    // The double-click returns only after the modal preview is closed, so its state is copied
    // inside the timer. The defaults -2 and -1 show when that never happened.
    struct Seen {
        int lockTab = -2, tab = -1;
        QString text, dateTime, recipient, sent;
        bool modal = false;
    } seen;
    // A zero-delay single shot fires inside the modal loop that the double-click starts, while the
    // preview is open.
    QTimer::singleShot(0, [&] {
        frmPreview *preview = frmPreview::Loaded();
        ASSERT_NE(preview, nullptr);
        // Selecting tab 0 and then reading the index checks that the lock pulls the tab control
        // back to tab 1.
        preview->SSTab1->setCurrentIndex(0); // locked: comes back
        seen = {preview->LockTab, preview->SSTab1->currentIndex(), preview->txtPreview[1]->toPlainText(),
                preview->txtMsgDateTime[1]->text(), preview->txtRecipient[1]->text(), preview->txtMsgSent[1]->text(),
                QApplication::activeModalWidget() == preview};
        preview->close();
    });
    journalWindow.trvJournal_DblClick();
    EXPECT_EQ(seen.lockTab, 1);
    EXPECT_EQ(seen.tab, 1);
    EXPECT_EQ(seen.text, "Dear Office");
    EXPECT_EQ(seen.dateTime, "2024-05-02 09:16:00");
    EXPECT_EQ(seen.recipient, "office@bakerandsons.example.org");
    EXPECT_EQ(seen.sent, "not sent yet");
    EXPECT_TRUE(seen.modal);
    // After close, no preview remains loaded, so the teardown has nothing left to delete.
    EXPECT_EQ(frmPreview::Loaded(), nullptr);
}

} // namespace
