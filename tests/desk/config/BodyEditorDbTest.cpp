// The message template editor against the demo data: opening, switching, copying, saving, variables.
#include "desk/config/frmBodyEditor.h"
#include "tests/desk/config/BodyEditorFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

using MessageBox::Answer;

// Helpers that read the stored message table directly and drive the language and type lists as a
// user would.
class BodyEditorWindow : public DesignerDbTest {
protected:
    static QString column(const char *name, int langId, int type)
    {
        // Reads one column of the stored row for a language id and a message type; the tests pass
        // ids such as 1 for English and 0 for E-Mail, while the lists take positions.
        return scalar(QStringLiteral("select ") + name + " from ardena_master.message where LangID=? and MessageType=?",
            {langId, type});
    }

    static void choose(frmBodyEditor &w, int language, int type)
    {
        w.cmbEditorMessageLanguage->setCurrentIndex(language);
        w.cmbEditorMessageType->setCurrentIndex(type);
        // Setting the indexes alone loads nothing; the click handler only updates the change and
        // copy buttons, and cmdEditorChange_Click loads the pair.
        w.cmbEditor_Click();
    }

    static int questions()
    {
        int n = 0;
        // MessageBox::shown() keeps every box of the test, so the count is a running total and
        // later checks expect values such as 1 and 2.
        for (const auto &box : MessageBox::shown())
            n += box.title == "Warning!" && box.text == "Do you want to save the current message?";
        return n;
    }
};

TEST_F(BodyEditorWindow, OpensOnTheFirstLanguageAndEMail)
{
    frmBodyEditor w;
    EXPECT_EQ(w.windowTitle(), "Ardena II - Body Editor");
    // 19 variables, with the first one selected.
    EXPECT_EQ(w.lstEditorVarlist->count(), 19);
    EXPECT_EQ(w.lstEditorVarlist->item(7)->text(), "'You've Been' answer long");
    EXPECT_EQ(w.lstEditorVarlist->currentRow(), 0);
    EXPECT_EQ(w.lblEditorMessageName->text(), "English / E-Mail");
    EXPECT_EQ(w.BoxText(0), "%RecipientAddress%");
    EXPECT_EQ(w.BoxText(1), column("Subject", 1, 0));
    EXPECT_EQ(w.Boxes().text, column("Text", 1, 0));
    EXPECT_TRUE(w.BoxText(2).contains("\nDear %RecipientName%,\n"));
    // The loaded pair is also the chosen one, so change reads "reload" and copying is off;
    // choosing another pair at 622 flips both.
    EXPECT_EQ(w.cmdEditorChange->text(), "reload");
    EXPECT_FALSE(w.cmdEditorCopyfrom->isEnabled());

    choose(w, 1, 2);
    EXPECT_EQ(w.cmdEditorChange->text(), "change");
    EXPECT_TRUE(w.cmdEditorCopyfrom->isEnabled());
    // The tooltip names the chosen pair as the source and the loaded pair as the target.
    EXPECT_EQ(w.cmdEditorCopyfrom->toolTip(), "copy from 'Deutsch / Fax' to 'English / E-Mail'");
    w.cmdEditorChange_Click();
    // The switch asks nothing because no box was edited.
    EXPECT_EQ(questions(), 0) << "nothing was edited";
    EXPECT_EQ(w.lblEditorMessageName->text(), "Deutsch / Fax");
    EXPECT_EQ(w.BoxText(1), "Telefonnotiz für %RecipientName%");
}

TEST_F(BodyEditorWindow, WithoutLanguagesEverythingIsDisabled)
{
    sql("delete from ardena_master.languages");
    frmBodyEditor w;
    // With no language the label keeps its placeholder and every control listed below is off.
    EXPECT_EQ(w.lblEditorMessageName->text(), "Message name");
    for (QWidget *c : std::initializer_list<QWidget *>{w.cmbEditorMessageLanguage, w.cmbEditorMessageType,
             w.lstEditorVarlist, w.cmdEditorChange, w.cmdEditorCopyfrom, w.cmdEditorSaveMessage, w.lblEditor[0],
             w.lblEditor[1], w.txtEditor[0], w.txtEditor[1], w.txtEditor[2], w.cmdEditorAddVar[0],
             w.cmdEditorAddVar[1], w.cmdEditorAddVar[2]})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
}

TEST_F(BodyEditorWindow, SaveWritesTheLoadedPairNotTheChosenOne)
{
    frmBodyEditor w;
    // Box 2 is the body text and box 1 the subject; both edits belong to the loaded English /
    // E-Mail pair.
    w.SetBoxText(2, "first line\nsecond 'line' \\ %UserName%");
    w.SetBoxText(1, "Re: %CompanyName%");
    const QString germanSms = column("Text", 2, 1);
    // A different pair is chosen but not loaded, so the save still goes to English / E-Mail.
    choose(w, 1, 1);
    w.cmdEditorSaveMessage_Click();
    // Line breaks are stored as CR LF, while quotes and the backslash are stored as typed.
    EXPECT_EQ(column("Text", 1, 0), "first line\r\nsecond 'line' \\ %UserName%");
    EXPECT_EQ(column("Subject", 1, 0), "Re: %CompanyName%");
    EXPECT_EQ(column("Text", 2, 1), germanSms);
    // The existing row is updated, not duplicated.
    EXPECT_EQ(scalar("select count(*) from ardena_master.message where LangID=1 and MessageType=0"), "1");
    EXPECT_EQ(logged("changed body message for language 'English' (1), msgtype 'E-Mail'"), 1);
    EXPECT_EQ(subtitle(), "Changes have been saved!");
    EXPECT_EQ(w.lblEditorMessageName->text(), "English / E-Mail");
    EXPECT_EQ(w.cmbEditorMessageLanguage->currentIndex(), 1) << "save leaves the lists alone";
}

TEST_F(BodyEditorWindow, PrintKeepsOnlyTheTextAndAStrayRecipientCountsAsAChange)
{
    // A recipient and a subject are stored on the Print row, which shows neither.
    sql("update ardena_master.message set Recipient='stray', Subject='old' where LangID=1 and MessageType=3");
    frmBodyEditor w;
    choose(w, 0, 3);
    w.cmdEditorChange_Click();
    EXPECT_EQ(w.lblEditorMessageName->text(), "English / Print");
    // With Print loaded, the recipient and subject boxes show empty and, with their labels and
    // insert buttons, are off.
    EXPECT_EQ(w.BoxText(0), "");
    EXPECT_EQ(w.BoxText(1), "");
    for (QWidget *c : std::initializer_list<QWidget *>{w.txtEditor[0], w.txtEditor[1], w.lblEditor[0],
             w.lblEditor[1], w.cmdEditorAddVar[0], w.cmdEditorAddVar[1]})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();

    // The empty boxes differ from the stored 'stray' and 'old', so the reload asks; the scripted
    // Yes saves the row with both columns emptied.
    MessageBox::script({Answer::Yes});
    w.cmdEditorChange_Click(); // "reload"
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(column("Recipient", 1, 3), "");
    EXPECT_EQ(column("Subject", 1, 3), "");
    EXPECT_EQ(logged("changed body message for language 'English' (1), msgtype 'Print'"), 1);

    choose(w, 0, 0);
    w.cmdEditorChange_Click();
    // Still 1: the E-Mail switch asks nothing, because the saved Print row now matches the boxes.
    EXPECT_EQ(questions(), 1) << "the saved Print row no longer differs";
    EXPECT_TRUE(w.txtEditor[0]->isEnabled());
    EXPECT_EQ(w.BoxText(0), "%RecipientAddress%");
}

TEST_F(BodyEditorWindow, CopyFromFillsTheBoxesAndSwitchingThenAsks)
{
    frmBodyEditor w;
    choose(w, 0, 3);
    // The chosen English / Print row is copied into the loaded E-Mail boxes; Print has no
    // recipient, so To is empty, and the lists go back to the loaded pair.
    w.cmdEditorCopyfrom_Click();
    EXPECT_EQ(w.BoxText(0), "") << "Print is involved";
    EXPECT_EQ(w.Boxes().text, column("Text", 1, 3));
    EXPECT_EQ(w.cmbEditorMessageType->currentIndex(), 0);
    EXPECT_EQ(w.cmdEditorChange->text(), "reload");
    EXPECT_FALSE(w.cmdEditorCopyfrom->isEnabled());
    EXPECT_EQ(w.lblEditorMessageName->text(), "English / E-Mail");
    EXPECT_EQ(column("Text", 1, 0).left(8), "%Header%") << "copying stores nothing";

    // Cancel keeps the loaded pair and the copied text and sets the lists back to the loaded pair.
    MessageBox::script({Answer::Cancel});
    choose(w, 1, 1);
    w.cmdEditorChange_Click();
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(w.cmbEditorMessageLanguage->currentIndex(), 0);
    EXPECT_EQ(w.cmbEditorMessageType->currentIndex(), 0);
    EXPECT_EQ(w.cmdEditorChange->text(), "reload");
    EXPECT_EQ(w.Boxes().text, column("Text", 1, 3)) << "the edits stay";

    // No drops the edits without storing them and loads the chosen pair.
    MessageBox::script({Answer::No});
    w.cmdEditorChange_Click();
    EXPECT_EQ(questions(), 2);
    EXPECT_EQ(w.BoxText(0), "%RecipientAddress%") << "the edits are dropped";
    EXPECT_EQ(column("Text", 1, 0).left(8), "%Header%");
}

TEST_F(BodyEditorWindow, ANewLanguageStartsEmptyAndItsFirstSaveAddsTheRow)
{
    // Dansk becomes the third language in the list, at position 2.
    sql("insert into ardena_master.languages (LangID, LangName, LangShort) values (7, 'Dansk', 'DA')");
    frmBodyEditor w;
    choose(w, 2, 1);
    // With no row for Dansk / SMS every box opens empty.
    w.cmdEditorChange_Click();
    EXPECT_EQ(w.lblEditorMessageName->text(), "Dansk / SMS");
    EXPECT_EQ(w.BoxText(0), "");
    EXPECT_EQ(w.BoxText(2), "");
    w.SetBoxText(2, "Opkald fra %CallerPerson%");

    // Typed text for a pair without a row is a change: switching asks.
    MessageBox::script({Answer::Yes});
    // Yes stores the SMS text as a new row for language 7 before Dansk / Fax is loaded.
    choose(w, 2, 2);
    w.cmdEditorChange_Click();
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(column("Text", 7, 1), "Opkald fra %CallerPerson%");
    EXPECT_EQ(scalar("select count(*) from ardena_master.message where LangID=7"), "1");
    EXPECT_EQ(w.lblEditorMessageName->text(), "Dansk / Fax");
}

TEST_F(BodyEditorWindow, ClickSelectsTheVariableAndTheOptionsRewriteIt)
{
    frmBodyEditor w;
    w.SetBoxText(1, "Call for %CompanyName% now");
    // The caret at 12 lies inside %CompanyName%, which starts at 9 and is 13 characters long; the
    // click selects all of it and checks option 0, the percent form.
    w.SelectInBox(1, 12, 0);
    w.txtEditor_GotFocus(1);
    w.txtEditor_Click(1);
    EXPECT_EQ(w.BoxSel(1).start, 9);
    EXPECT_EQ(w.BoxSel(1).length, 13);
    EXPECT_TRUE(w.optVariable[0]->isEnabled());
    EXPECT_TRUE(w.optVariable[0]->isChecked());
    EXPECT_FALSE(w.optVariable[1]->isChecked());
    EXPECT_TRUE(w.cmdOptVar->isEnabled());

    // Option 1 rewrites the delimiters to $ and keeps the same selection.
    w.optVariable_Click(1);
    EXPECT_EQ(w.BoxText(1), "Call for $CompanyName$ now");
    EXPECT_EQ(w.BoxSel(1).start, 9);
    EXPECT_EQ(w.BoxSel(1).length, 13);
    EXPECT_FALSE(w.optVariable[0]->isChecked());

    // The selected variable is wrapped in "<|" and "|>".
    w.cmdOptVar_Click();
    EXPECT_EQ(w.BoxText(1), "Call for <|$CompanyName$|> now");

    // The lowercase name is not a variable in the list, so the click turns both options and the
    // optional button off.
    w.SetBoxText(1, "Call for %companyname% now");
    w.SelectInBox(1, 12, 0);
    w.txtEditor_Click(1);
    EXPECT_FALSE(w.optVariable[0]->isEnabled());
    EXPECT_FALSE(w.optVariable[0]->isChecked());
    EXPECT_FALSE(w.cmdOptVar->isEnabled());
}

TEST_F(BodyEditorWindow, KeyUpResetsTheOptionsAndKeepsTheSelection)
{
    frmBodyEditor w;
    w.SetBoxText(2, "line\n%Header% and more");
    // "line\n" is 5 characters, so %Header% starts at 5 and the caret at 7 lies inside it.
    w.SelectInBox(2, 7, 0);
    w.txtEditor_GotFocus(2);
    w.txtEditor_Click(2);
    ASSERT_TRUE(w.optVariable[0]->isEnabled());
    EXPECT_EQ(w.BoxSel(2).start, 5);
    // A key release turns the options off but keeps the whole-variable selection of 8 characters
    // and leaves the optional button on.
    w.txtEditor_KeyUp(2);
    EXPECT_FALSE(w.optVariable[0]->isEnabled());
    EXPECT_FALSE(w.optVariable[0]->isChecked());
    EXPECT_EQ(w.BoxSel(2).length, 8);
    EXPECT_TRUE(w.cmdOptVar->isEnabled());
}

TEST_F(BodyEditorWindow, InsertionReplacesTheSelectionWithThePrimaryForm)
{
    frmBodyEditor w;
    w.SetBoxText(1, "Hello XXX!");
    // Selects "XXX" (start 6, length 3), which the insertion replaces with row 16, %UserName%, and
    // box 1 becomes the focused box.
    w.SelectInBox(1, 6, 3);
    w.lstEditorVarlist->setCurrentRow(16);
    w.cmdEditorAddVar_Click(1);
    EXPECT_EQ(w.BoxText(1), "Hello %UserName%!");
    EXPECT_EQ(frmBodyEditor::focusedBox, 1);

    w.lstEditorVarlist->setCurrentRow(2);
    // The double-click inserts at the caret, which sits right after the text just inserted.
    w.lstEditorVarlist_DblClick(); // into the focused box, at the caret
    EXPECT_EQ(w.BoxText(1), "Hello %UserName%%CompanyName%!");

    // With Print loaded the remembered To box is off: nothing is inserted.
    choose(w, 0, 3);
    w.cmdEditorChange_Click();
    const QString text = w.BoxText(2);
    // The To box is remembered as focused but is off under Print, so no box changes.
    w.txtEditor_GotFocus(0);
    w.lstEditorVarlist_DblClick();
    EXPECT_EQ(w.BoxText(0), "");
    EXPECT_EQ(w.BoxText(2), text);
}

TEST_F(BodyEditorWindow, FocusClickAndDoubleClickReachTheBoxHandlers)
{
    frmBodyEditor w;
    w.show();
    auto *subject = static_cast<QLineEdit *>(w.txtEditor[1]);
    w.SetBoxText(1, "Call for %CompanyName% now");
    subject->setCursorPosition(12);
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    // A real focus event, not the handler call, sets focusedBox.
    QApplication::sendEvent(subject, &focus);
    EXPECT_EQ(frmBodyEditor::focusedBox, 1);

    // Inside the variable, so that a click there would select it again.
    const QPointF at(subject->fontMetrics().horizontalAdvance("Call for %Comp") + 4, subject->height() / 2);
    auto mouse = [&](QEvent::Type type) {
        QMouseEvent e(type, at, subject->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(subject, &e);
    };
    // Only a release is sent, since the click handling runs on the release.
    mouse(QEvent::MouseButtonRelease); // a click with the caret inside the variable
    EXPECT_EQ(w.BoxSel(1).start, 9);
    EXPECT_EQ(w.BoxSel(1).length, 13);
    EXPECT_TRUE(w.optVariable[0]->isChecked());

    // A double-click: its first release is a click, then the box selects a word and the options reset.
    mouse(QEvent::MouseButtonPress);
    mouse(QEvent::MouseButtonRelease);
    mouse(QEvent::MouseButtonDblClick);
    mouse(QEvent::MouseButtonRelease);
    EXPECT_FALSE(w.optVariable[0]->isEnabled());
    EXPECT_FALSE(w.optVariable[0]->isChecked());
    EXPECT_TRUE(subject->selectedText().contains("CompanyName")) << subject->selectedText().toStdString();
    // The box's word selection differs from the whole variable with its percent signs.
    EXPECT_NE(subject->selectedText(), "%CompanyName%");
    EXPECT_TRUE(w.cmdOptVar->isEnabled());
}

// What a box cannot hold is refused with a word: a body text past its column is not saved (nor cut), and a
// variable or an optional part that would not fit a one-line box whole is not put in at all.
TEST_F(BodyEditorWindow, WhatDoesNotFitIsRefusedNotCut)
{
    frmBodyEditor w;
    const QString stored = column("Text", 1, 0);
    // With its line break as CR LF, 65,538 characters as stored: past the column.
    w.SetBoxText(2, QString(32767, QLatin1Char('a')) + "\n" + QString(32766, QLatin1Char('b')) + "END");
    w.cmdEditorSaveMessage_Click();
    EXPECT_EQ(lastBoxText(), "The message text is too long to be saved: it may be at most 65535 characters long, a "
                             "line break counting as two; it now has 65538.");
    EXPECT_EQ(column("Text", 1, 0), stored);
    EXPECT_EQ(logged("changed body message for language 'English' (1), msgtype 'E-Mail'"), 0);
    // At the column's width exactly, all of it is stored.
    w.SetBoxText(2, QString(32765, QLatin1Char('a')) + "\n" + QString(32765, QLatin1Char('b')) + "END");
    w.cmdEditorSaveMessage_Click();
    EXPECT_EQ(column("Text", 1, 0).size(), 65535);
    EXPECT_TRUE(column("Text", 1, 0).endsWith("bEND"));

    MessageBox::clear();
    // The message gives 500 characters, so this fills the box to 497; the 18-character
    // %RecipientAddress% would not fit.
    const QString almostFull = QString(kRecipientWidth - 3, QLatin1Char('x'));
    w.SetBoxText(0, almostFull);
    static_cast<QLineEdit *>(w.txtEditor[0])->setCursorPosition(almostFull.size());
    w.lstEditorVarlist->setCurrentRow(0); // %RecipientAddress%
    w.cmdEditorAddVar_Click(0);
    EXPECT_EQ(w.BoxText(0), almostFull);
    EXPECT_EQ(lastBoxText(), "This does not fit into the box, which holds at most 500 characters.");
    MessageBox::clear();
    // Wrapping these 3 characters adds 4, for 501 in all, one past the limit.
    w.SelectInBox(0, 0, 3);
    frmBodyEditor::focusedBox = 0;
    w.cmdOptVar_Click(); // "<|" and "|>" would push the end out
    EXPECT_EQ(w.BoxText(0), almostFull);
    EXPECT_EQ(MessageBox::shown().size(), 1u);
    // What fits goes in whole.
    w.SetBoxText(1, "Call");
    // Row 2 is %CompanyName%.
    w.lstEditorVarlist->setCurrentRow(2);
    w.cmdEditorAddVar_Click(1);
    EXPECT_EQ(w.BoxText(1), "Call%CompanyName%");
}

// "mark selection as optional" needs a selection: after wrapping it is off, and a press without one does nothing.
TEST_F(BodyEditorWindow, TheOptionalPartNeedsASelection)
{
    frmBodyEditor w;
    w.SetBoxText(1, "Call from %CallerCity%");
    // Selects %CallerCity%, 12 characters from 10; the key release turns the optional button on.
    w.SelectInBox(1, 10, 12);
    w.txtEditor_KeyUp(1);
    frmBodyEditor::focusedBox = 1;
    ASSERT_TRUE(w.cmdOptVar->isEnabled());
    w.cmdOptVar_Click();
    EXPECT_EQ(w.BoxText(1), "Call from <|%CallerCity%|>");
    // After wrapping, the button is off until there is a new selection.
    EXPECT_FALSE(w.cmdOptVar->isEnabled());
    // A press without a selection leaves the text as it is.
    w.cmdOptVar_Click();
    EXPECT_EQ(w.BoxText(1), "Call from <|%CallerCity%|>");
}

} // namespace
