// The selection-list editor against the demo data: loading, editing, saving as a whole, renumbering.
#include "desk/config/SelEditor.h"
#include "desk/config/frmSelEditor.h"
#include "tests/desk/config/BodyEditorFixture.h"

#include "common/db/Error.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <deque>
#include <memory>

namespace {

// Drives the selection-list editor against the demo data, with helpers to open it, read stored
// rows and add languages.
class SelEditorWindow : public DesignerDbTest {
protected:
    // Answers are scripted after the window is built. Later New and Edit clicks then take them in
    // the given order.
    std::unique_ptr<frmSelEditor> open(std::deque<QString> answers = {})
    {
        auto w = std::make_unique<frmSelEditor>();
        InputBox::script(std::move(answers));
        return w;
    }

    // Each row becomes "EntryID:TextDisplay/TextShort/TextLong", with rows joined by spaces in
    // EntryID order. An empty long text leaves a trailing "/", as in "0:A/s0/", and a list without
    // rows compares as an empty string.
    static QString rows(const char *table, int langId)
    {
        return scalar(QStringLiteral("select group_concat(concat(EntryID,':',TextDisplay,'/',TextShort,'/',TextLong) "
                                     "order by EntryID separator ' ') from ardena_master.")
                + table + " where LangID=?",
            {langId});
    }

    // Takes the largest LangID as the id of the language just inserted.
    static int addLanguage(const QString &name)
    {
        sql("insert into ardena_master.languages (LangName, LangShort) values (?, 'XX')", {name});
        return scalar("select max(LangID) from ardena_master.languages").toInt();
    }

    // Sets the combo and then calls its click handler, which the tests rely on to reload both
    // lists.
    static void choose(frmSelEditor &w, int language)
    {
        w.cmbLanguage->setCurrentIndex(language);
        w.cmbLanguage_Click();
    }

    // Each question of the input box as "prompt|default".
    static QStringList prompts()
    {
        QStringList out;
        for (const InputBox::Asked &a : InputBox::asked())
            out << a.prompt + "|" + a.defaultText;
        return out;
    }
};

// The demo data has English and German. English has four entries in each list and German three.
TEST_F(SelEditorWindow, OpensOnTheFirstLanguageWithItsFirstEntries)
{
    auto w = open();
    ASSERT_EQ(w->cmbLanguage->count(), 2);
    EXPECT_EQ(w->cmbLanguage->currentText(), "English");
    EXPECT_EQ(w->lstDisplayText[0]->count(), 4);
    EXPECT_EQ(w->lstDisplayText[0]->item(1)->text(), "asked to call back");
    EXPECT_EQ(w->lstDisplayText[1]->currentRow(), 0);
    EXPECT_EQ(w->txtShortText[1]->text(), "calls again");
    EXPECT_EQ(w->txtLongText[1]->text(), "The caller will call again");
    // The second list starts on its first row, so Move up is off and Move down is on.
    EXPECT_FALSE(w->cmdMoveUp[1]->isEnabled());
    EXPECT_TRUE(w->cmdMoveDown[1]->isEnabled());

    choose(*w, 1);
    EXPECT_EQ(w->lstDisplayText[0]->count(), 3);
    EXPECT_EQ(w->txtLongText[0]->text(), "Sie wurden angerufen");
}

TEST_F(SelEditorWindow, NewEntriesAreSavedInListOrderAndRenumberedAfterAMove)
{
    // Klingon comes third in the combo, after English and German, and starts with empty lists.
    const int langId = addLanguage("Klingon");
    auto w = open({"A", "B", "C"});
    choose(*w, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w->lstDisplayText[i]->count(), 0);
        for (QPushButton *b : {w->cmdDelete[i], w->cmdEdit[i], w->cmdMoveUp[i], w->cmdMoveDown[i]})
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        EXPECT_TRUE(w->cmdNew[i]->isEnabled());
    }

    for (int n = 0; n < 3; ++n) {
        w->cmdNew_Click(0);
        w->txtShortText[0]->setText(QStringLiteral("s") + QString::number(n));
    }
    // A new entry is asked for with an empty default.
    EXPECT_EQ(prompts().front(), "Please enter new display text|");
    EXPECT_EQ(w->lstDisplayText[0]->currentRow(), 2);
    EXPECT_TRUE(w->cmdDelete[0]->isEnabled());
    w->cmdSave_Click();
    // EntryIDs follow list order from 0. Long texts never set are stored empty.
    EXPECT_EQ(rows("selection_youvebeen", langId), "0:A/s0/ 1:B/s1/ 2:C/s2/");
    EXPECT_EQ(rows("selection_thecaller", langId), "");
    EXPECT_EQ(logged(QStringLiteral("modified selections for language 'Klingon' (%1)").arg(langId)), 1);
    EXPECT_EQ(subtitle(), "Changes have been saved!");

    // C moves from row 2 to row 1 and stays selected. The next save renumbers the list, so B
    // becomes 2.
    w->cmdMoveUp_Click(0);
    EXPECT_EQ(w->lstDisplayText[0]->currentRow(), 1);
    EXPECT_EQ(w->txtShortText[0]->text(), "s2");
    w->cmdSave_Click();
    EXPECT_EQ(rows("selection_youvebeen", langId), "0:A/s0/ 1:C/s2/ 2:B/s1/");
}

TEST_F(SelEditorWindow, DeleteSelectsTheEntryThatMovedIntoPlaceAndSaveRewritesBothLists)
{
    auto w = open();
    // Deleting row 1 of four selects row 1 again, which now holds the entry that was below it.
    w->lstDisplayText[0]->setCurrentRow(1);
    w->cmdDelete_Click(0);
    EXPECT_EQ(w->lstDisplayText[0]->currentRow(), 1);
    EXPECT_EQ(w->txtShortText[0]->text(), "Visit");
    // Deleting the last row selects the new last row.
    w->lstDisplayText[1]->setCurrentRow(3);
    w->cmdDelete_Click(1);
    EXPECT_EQ(w->lstDisplayText[1]->currentRow(), 2);
    EXPECT_EQ(w->txtLongText[1]->text(), "The caller asks you to call back urgently");
    w->txtLongText[1]->setText("Urgent!");
    w->cmdSave_Click();
    EXPECT_EQ(rows("selection_youvebeen", 1),
        "0:called/Call/You have been called 1:visited/Visit/You have been visited "
        "2:sent a parcel/Parcel/A parcel has been delivered for you");
    EXPECT_EQ(scalar("select group_concat(TextLong order by EntryID) from ardena_master.selection_thecaller "
                     "where LangID=1"),
        "The caller will call again,The caller asks you to call back,Urgent!");
    // The rows of LangID 2 must stay untouched by the save of language 1.
    EXPECT_EQ(scalar("select count(*) from ardena_master.selection_youvebeen where LangID=2"), "3")
        << "the other language stays";
}

TEST_F(SelEditorWindow, EmptyAnswerChangesNothingAndEditRenamesInPlace)
{
    // The answers are used in turn. The empty one for New adds nothing, and the empty one for the
    // first Edit keeps "called". "rang" then renames the entry but keeps its short and long texts
    // and the selection.
    auto w = open({"", "", "rang"});
    w->cmdNew_Click(0);
    EXPECT_EQ(w->entries[0].size(), 4u);
    w->lstDisplayText[0]->setCurrentRow(0);
    w->cmdEdit_Click(0);
    EXPECT_EQ(w->entries[0][0].display, "called");
    EXPECT_EQ(prompts().back(), "Please enter new display text|called");
    w->cmdEdit_Click(0);
    EXPECT_EQ(w->lstDisplayText[0]->item(0)->text(), "rang");
    EXPECT_EQ(w->entries[0][0], (SelectionEntry{"rang", "Call", "You have been called"}));
    EXPECT_EQ(w->lstDisplayText[0]->currentRow(), 0);
}

TEST_F(SelEditorWindow, EmptyListsSaveDeletesEveryRowOfTheLanguage)
{
    auto w = open();
    for (int i = 0; i < 2; ++i)
        while (!w->entries[i].empty())
            w->cmdDelete_Click(i);
    // Once a list is empty, its text boxes and Delete are disabled. The save then removes every
    // row of language 1 in both tables and leaves German's rows.
    EXPECT_FALSE(w->txtShortText[0]->isEnabled());
    EXPECT_FALSE(w->cmdDelete[0]->isEnabled());
    w->cmdSave_Click();
    EXPECT_EQ(scalar("select count(*) from ardena_master.selection_youvebeen where LangID=1"), "0");
    EXPECT_EQ(scalar("select count(*) from ardena_master.selection_thecaller where LangID=1"), "0");
    EXPECT_EQ(scalar("select count(*) from ardena_master.selection_thecaller where LangID=2"), "3");
}

TEST_F(SelEditorWindow, WithoutLanguagesEverythingIsDisabled)
{
    // With no languages, the combo, Save and every control of both lists are disabled.
    sql("delete from ardena_master.languages");
    auto w = open();
    EXPECT_FALSE(w->cmbLanguage->isEnabled());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    for (int i = 0; i < 2; ++i)
        for (QWidget *c : std::initializer_list<QWidget *>{w->fraSelection[i], w->lstDisplayText[i],
                 w->txtShortText[i], w->txtLongText[i], w->cmdNew[i], w->cmdEdit[i], w->cmdDelete[i]})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
}

// A save that fails half-way must not leave a language with a deleted list.
TEST_F(SelEditorWindow, AFailedSaveKeepsTheOldRows)
{
    // The trigger refuses only a "boom" row in the caller list, so the save fails after it has
    // begun writing.
    sql("create trigger ardena_master.refuse_boom before insert on ardena_master.selection_thecaller for each row "
        "begin if NEW.TextDisplay = 'boom' then signal sqlstate '45000' set message_text = 'refused'; end if; end");
    // The destructor drops the trigger however the test body ends, so later tests see the table
    // without it.
    struct DropTrigger {
        ~DropTrigger() { sql("drop trigger if exists ardena_master.refuse_boom"); }
    } drop;

    SelectionLists lists;
    // List 0 gets one entry and list 1 gets two, the second of which hits the trigger.
    lists[0] = {{"only", "", ""}};
    lists[1] = {{"fine", "", ""}, {"boom", "", ""}};
    const SelectionLists stored = LoadSelectionLists(dbConnection, 1);
    EXPECT_THROW(SaveSelectionLists(dbConnection, 1, "English", stored, lists, stored, false, nullptr), db::Error);
    // Both lists still hold their four demo rows, so the failed save removed nothing from either
    // table.
    EXPECT_EQ(scalar("select count(*) from ardena_master.selection_youvebeen where LangID=1"), "4");
    EXPECT_EQ(scalar("select count(*) from ardena_master.selection_thecaller where LangID=1"), "4");
    EXPECT_EQ(logged("modified selections for language 'English' (1)"), 0);

    // The connection is usable afterwards and the next save goes through.
    lists[1].pop_back();
    SaveSelectionLists(dbConnection, 1, "English", stored, lists, stored, false, nullptr);
    EXPECT_EQ(rows("selection_thecaller", 1), "0:fine//");
}

TEST_F(SelEditorWindow, TextsGoInAsValues)
{
    // Quotes, semicolons, comment markers, backslashes and percent signs are stored verbatim. The
    // new entry gets EntryID 4, after English's four caller entries.
    auto w = open({"it's \"quoted\"; drop table x; --"});
    w->cmdNew_Click(1);
    w->txtLongText[1]->setText("back\\slash 'and' %CallerPerson%");
    w->cmdSave_Click();
    EXPECT_EQ(scalar("select TextDisplay from ardena_master.selection_thecaller where LangID=1 and EntryID=4"),
        "it's \"quoted\"; drop table x; --");
    EXPECT_EQ(scalar("select TextLong from ardena_master.selection_thecaller where LangID=1 and EntryID=4"),
        "back\\slash 'and' %CallerPerson%");
}

// Another desk deleted the language while its lists were edited: nothing is stored where nobody can reach it.
TEST_F(SelEditorWindow, ALanguageAnotherDeskDeletedIsNotSaved)
{
    const int langId = addLanguage("Dansk");
    auto w = open({"A", "B"});
    // The new language is last in the combo. One entry is added to each list before another desk
    // deletes the language.
    choose(*w, w->cmbLanguage->count() - 1);
    w->cmdNew_Click(0);
    w->cmdNew_Click(1);
    sql("delete from ardena_master.languages where LangID=?", {langId});
    w->cmdSave_Click();
    // The save shows this box, no success subtitle, no rows for the deleted LangID and no log
    // line.
    EXPECT_EQ(lastBoxText(), "Nothing has been saved! This language is no longer in the database.");
    EXPECT_EQ(subtitle(), "");
    EXPECT_EQ(scalar("select count(*) from ardena_master.selection_youvebeen where LangID=?", {langId}), "0");
    EXPECT_EQ(scalar("select count(*) from ardena_master.selection_thecaller where LangID=?", {langId}), "0");
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like 'modified selections%'"), "0");
}

} // namespace
