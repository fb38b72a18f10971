// The MSN configuration's editors: the button action rule, link picker and test, and the recipient lists.
#include "tests/desk/config/MsnConfigFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Fixture that adds two read-outs over the MSN window's per-type recipient widgets; the type index
// picks one tab's set of list, boxes, labels and delete button.
class MsnConfigEditors : public MsnConfigWindow {
protected:
    // Collects the list rows' texts in row order, so a test can compare a whole recipient list in
    // one assertion.
    QStringList entries(int type) const
    {
        QStringList out;
        for (int i = 0; i < form->lstMessages[type]->count(); ++i)
            out << form->lstMessages[type]->item(i)->text();
        return out;
    }
    // True only when all five recipient widgets of the type are enabled. One disabled widget makes
    // it false, so a false result does not mean that all of them are off.
    bool recipientBoxesOn(int type) const
    {
        return form->txtName[type]->isEnabled() && form->txtAddress[type]->isEnabled()
            && form->lblName[type]->isEnabled() && form->lblAddress[type]->isEnabled()
            && form->cmdDelete[type]->isEnabled();
    }
};

// Walks one button through actions 0 to 4 and checks which widget groups the action rule turns on
// for each action.
TEST_F(MsnConfigEditors, ActionRuleEnablesFieldsByAction)
{
    // Each row holds an action index, the link label it shows, and whether four things are on: the
    // caption/link/test group, the link picker, the parameters/directory group and the tab icon.
    // For example, action 2 turns the fields and the picker on but leaves parameters and directory
    // off.
    const struct {
        int action;
        const char *linkLabel;
        bool fields, picker, openFields;
        bool picture;
    } rows[] = {
        {0, "File / Website", false, false, false, false},
        {1, "File / Website", true, true, true, true},
        {2, "File", true, true, false, true},
        {3, "Directory", true, true, false, true},
        {4, "Number", true, false, false, true},
    };
    open();
    const int b = 4;
    // A tab other than button 4's is shown, so the loop can prove that changing the action never
    // switches the shown tab.
    form->sstButtons->setCurrentIndex(2);
    // Texts set before the loop let the end check that the rule leaves box contents alone.
    form->txtConfigButtonCaption[b]->setText("kept");
    form->txtConfigButtonParameters[b]->setText("p");
    for (const auto &row : rows) {
        form->cmbConfigButtonAction[b]->setCurrentIndex(row.action);
        // Streaming the action index makes gtest name the failing row.
        EXPECT_EQ(form->lblConfigButtonLink[b]->text(), row.linkLabel) << row.action;
        for (QWidget *w : std::initializer_list<QWidget *>{form->lblConfigButtonCaption[b],
                 form->txtConfigButtonCaption[b], form->lblConfigButtonLink[b], form->txtConfigButtonLink[b],
                 form->cmdConfigButtonTest[b]})
            EXPECT_EQ(w->isEnabled(), row.fields) << row.action << w->objectName().toStdString();
        EXPECT_EQ(form->cmdLinkSelect[b]->isEnabled(), row.picker) << row.action;
        for (QWidget *w : std::initializer_list<QWidget *>{form->lblConfigButtonParameters[b],
                 form->txtConfigButtonParameters[b], form->lblConfigButtonDirectory[b],
                 form->txtConfigButtonDirectory[b]})
            EXPECT_EQ(w->isEnabled(), row.openFields) << row.action << w->objectName().toStdString();
        // Button b's tab carries an icon for every action except 0.
        EXPECT_EQ(!form->sstButtons->tabIcon(b).isNull(), row.picture) << row.action;
        // The action box stays enabled in every row, so the user can always choose another action.
        EXPECT_TRUE(form->cmbConfigButtonAction[b]->isEnabled());
        EXPECT_EQ(form->sstButtons->currentIndex(), 2);
    }
    // The rule changes no text; a save writes the disabled fields as they stand.
    form->cmbConfigButtonAction[b]->setCurrentIndex(0);
    EXPECT_EQ(form->txtConfigButtonCaption[b]->text(), "kept");
    // EditorSettings returns the parameters even while their box is disabled under action 0.
    EXPECT_EQ(form->EditorSettings().buttons[b].parameters, "p");
}

TEST_F(MsnConfigEditors, LinkPickerAndTest)
{
    open();
    // Action 1 enables the picker for button index 11. The picker title counts buttons from one,
    // so index 11 appears as button 12.
    form->cmbConfigButtonAction[11]->setCurrentIndex(1);
    form->txtConfigButtonLink[11]->setText("before");
    // An empty picked value acts as a cancelled picker, and the link keeps its text.
    picked.reset(); // Cancel
    form->cmdLinkSelect[11]->click();
    EXPECT_EQ(form->txtConfigButtonLink[11]->text(), "before");
    EXPECT_EQ(pickerTitles, QStringList{"Ardena II - Find link for button 12 ..."});
    // Five ";;" separators mean six filter entries in the picker's filter string.
    EXPECT_EQ(pickerFilters.front().count(";;"), 5);
    picked = "/opt/tools/run me.sh";
    // The slot is called with the button index directly. A path containing a space lands in the
    // link unchanged.
    form->cmdLinkSelect_Click(11);
    EXPECT_EQ(form->txtConfigButtonLink[11]->text(), "/opt/tools/run me.sh");
    // A path the link cannot hold whole is refused with a word, not cut before its file name.
    picked = "/" + QString(500, QLatin1Char('d')) + "/tool.sh";
    form->cmdLinkSelect_Click(11);
    EXPECT_EQ(form->txtConfigButtonLink[11]->text(), "/opt/tools/run me.sh");
    EXPECT_EQ(lastBoxText(), "The path of the chosen file is too long for the link: it may be at most 500 characters "
                             "long.");

    // The test runs the editor's values, saved or not: Print passes its
    // (disabled) parameters and directory as they stand.
    form->cmbConfigButtonAction[1]->setCurrentIndex(1);
    // Parameters and directory are typed while action 1 enables them. Switching to action 2 then
    // disables them without clearing their text.
    form->txtConfigButtonParameters[1]->setText("-x");
    form->txtConfigButtonDirectory[1]->setText("/tmp");
    form->cmbConfigButtonAction[1]->setCurrentIndex(2);
    form->cmdConfigButtonTest[1]->click();
    // ASSERT ends the test before runs[0] is read if the run hook was not called exactly once.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].action, 2);
    // The link comes from button index 1's demo data, since nothing was typed into it here.
    EXPECT_EQ(runs[0].link, "/usr/share/doc/ardena/pricelist.txt");
    EXPECT_EQ(runs[0].parameters, "-x");
    EXPECT_EQ(runs[0].directory, "/tmp");

    // While it runs (a call may take a while) the test button shows that it is busy; then it is ready again.
    bool busy = false;
    // RunButton() hands out a replaceable hook. This one records whether the test button was
    // disabled at call time and reports success.
    frmMsnConfig::RunButton() = [&](int, const QString &, const QString &, const QString &) {
        busy = !form->cmdConfigButtonTest[1]->isEnabled();
        return true;
    };
    form->cmdConfigButtonTest[1]->click();
    EXPECT_TRUE(busy);
    // Once the hook has returned, the button is enabled again.
    EXPECT_TRUE(form->cmdConfigButtonTest[1]->isEnabled());
}

TEST_F(MsnConfigEditors, AddToAnEmptyType)
{
    open();
    // The scripted answer feeds the input box that cmdConfigNew_Click shows. The editor then has
    // an empty type-1 list with its boxes off, as the next check requires.
    InputBox::script({"0309999"});
    form->cmdConfigNew_Click();
    EXPECT_FALSE(recipientBoxesOn(1));
    // Adding appends a ticked placeholder entry, selects it, fills both boxes and sets rcptLast to
    // its row, 0.
    form->cmdAdd[1]->click();
    EXPECT_EQ(entries(1), QStringList{"New Name"});
    EXPECT_EQ(form->lstMessages[1]->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form->lstMessages[1]->currentRow(), 0);
    EXPECT_EQ(form->txtName[1]->text(), "New Name");
    EXPECT_EQ(form->txtAddress[1]->text(), "New Address");
    EXPECT_TRUE(recipientBoxesOn(1));
    EXPECT_EQ(form->rcptLast[1], 0);
}

TEST_F(MsnConfigEditors, DeleteSelectsTheEntryThatMovesUp)
{
    open();
    // Three clicks append three placeholders after the single demo entry. Each add selects the new
    // row, so the following rename hits the last row.
    for (int i = 0; i < 3; ++i)
        form->cmdAdd[2]->click(); // Office fax + three new ones
    form->txtName[2]->setText("Last");
    form->lstMessages[2]->setCurrentRow(2);
    form->txtName[2]->setText("Middle");
    form->lstMessages[2]->setCurrentRow(0);
    // Unticking row 1 lets the delete show that ticks move with their entries rather than staying
    // at row positions.
    form->lstMessages[2]->item(1)->setCheckState(Qt::Unchecked);
    ASSERT_EQ(entries(2), QStringList({"Office fax", "New Name", "Middle", "Last"}));

    form->cmdDelete[2]->click(); // the first: the entry that moved into place is shown
    EXPECT_EQ(entries(2), QStringList({"New Name", "Middle", "Last"}));
    EXPECT_EQ(form->lstMessages[2]->currentRow(), 0);
    EXPECT_EQ(form->lstMessages[2]->item(0)->checkState(), Qt::Unchecked); // ticks stay with their entries
    EXPECT_EQ(form->txtName[2]->text(), "New Name");
    // rcptName loses the same index as the list, so it stays parallel to the rows.
    EXPECT_EQ(form->rcptName[2], (std::vector<QString>{"New Name", "Middle", "Last"}));

    form->lstMessages[2]->setCurrentRow(2);
    form->cmdDelete[2]->click(); // the last: the new last one is shown
    EXPECT_EQ(form->lstMessages[2]->currentRow(), 1);
    EXPECT_EQ(form->txtName[2]->text(), "Middle");
    // rcptLast follows the selected row: 1 here, and -1 once the list is empty.
    EXPECT_EQ(form->rcptLast[2], 1);

    // Two more deletes empty the list. The boxes are then cleared and switched off.
    form->cmdDelete[2]->click();
    form->cmdDelete[2]->click();
    EXPECT_EQ(form->lstMessages[2]->count(), 0);
    EXPECT_EQ(form->rcptLast[2], -1);
    EXPECT_EQ(form->txtName[2]->text(), "");
    EXPECT_FALSE(recipientBoxesOn(2));
}

TEST_F(MsnConfigEditors, TypingRenamesTheEntryAndKeepsRowsInStep)
{
    open();
    form->lstMessages[0]->setCurrentRow(1);
    form->txtName[0]->clear();
    // insert() emits the same edit signals as key presses, so the row's text follows each step,
    // first "T" and then "Tom".
    form->txtName[0]->insert("T"); // as typed, key by key
    EXPECT_EQ(form->lstMessages[0]->item(1)->text(), "T");
    form->txtName[0]->insert("om");
    EXPECT_EQ(form->lstMessages[0]->item(1)->text(), "Tom");
    form->txtAddress[0]->setText("tom@example.org");
    // Selecting row 0 loads that entry's address. This proves the typed address was stored against
    // row 1 rather than only kept in the box.
    form->lstMessages[0]->setCurrentRow(0);
    EXPECT_EQ(form->txtAddress[0]->text(), "office@bakerandsons.example.org");
    // EditorSettings returns the stored per-row values, indexed by type and then row, so [0][1] is
    // the entry just edited.
    const MsnSettings s = form->EditorSettings();
    EXPECT_EQ(s.recipients[0][1].name, "Tom");
    EXPECT_EQ(s.recipients[0][1].address, "tom@example.org");
    EXPECT_EQ(s.recipients[0][0].name, "Office");

    // Entering a box selects its whole text.
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(form->txtAddress[0], &focus);
    QApplication::processEvents();
    EXPECT_EQ(form->txtAddress[0]->selectedText(), "office@bakerandsons.example.org");

    // Switching tabs shows the selected recipient of the type now shown.
    form->sstMsgType->setCurrentIndex(1);
    EXPECT_EQ(form->txtName[1]->text(), "Tom Baker (mobile)");
}

TEST_F(MsnConfigEditors, BoxesStopAtTheirColumns)
{
    open();
    // insert() stops at the box's limit of 255, and setText stops the caption at 50, because
    // QLineEdit applies maxLength to both.
    form->txtConfigcompanyname->insert(QString(300, 'c'));
    EXPECT_EQ(form->txtConfigcompanyname->text().size(), 255);
    form->txtConfigButtonCaption[0]->setText(QString(60, 'b'));
    EXPECT_EQ(form->txtConfigButtonCaption[0]->text().size(), 50);
    // The length is checked through MsnStoredLength rather than size(), so newlines are measured
    // as the stored column counts them. The expected total is 1990 + 10 = 2000.
    form->txtConfigInfo->setPlainText(QString(1990, 'i') + QString(10, '\n'));
    EXPECT_EQ(MsnStoredLength(form->txtConfigInfo->toPlainText()), 1990 + 2 * 5);
}

} // namespace
