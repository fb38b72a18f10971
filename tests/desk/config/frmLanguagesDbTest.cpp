// The language dialog against the demo data: list, add, delete, save and what the call window does afterwards.
#include "desk/config/Languages.h"
#include "desk/config/frmLanguages.h"
#include "desk/core/frmArdena.h"
#include "tests/desk/core/DeskFixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// Fixture for the language dialog, opened as the master account. It is built the same way as the
// customer fixture.
class Languages : public DeskDbTest {
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        test::TestDatabase::connectMaster(dbConnection);
        form = std::make_unique<frmLanguages>();
    }
    void TearDown() override
    {
        form.reset();
        DeskDbTest::TearDown();
    }

    QString selected() const
    {
        const auto items = form->lstLanguages->selectedItems();
        // With nothing selected this returns an empty string.
        return items.isEmpty() ? QString() : items.first()->text();
    }
    QString shown() const
    {
        // Joins the three detail boxes with '|', so "||" means all three are empty.
        return form->txtLangShort->text() + '|' + form->txtYouveBeen->text() + '|' + form->txtTheCaller->text();
    }
    bool editable() const
    {
        return form->cmdDelete->isEnabled() && form->cmdSave->isEnabled() && form->txtLangShort->isEnabled()
               && form->lblTheCaller->isEnabled();
    }
    void answerName(const QString &text)
    {
        InputBox::script({text});
        form->cmdAdd_Click();
        ASSERT_FALSE(InputBox::asked().empty());
        asked = InputBox::asked().back().title + '|' + InputBox::asked().back().prompt;
    }
    // The notices logged with that text, as "level|MSN|caller".
    static QString logged(const QString &event)
    {
        return scalar("select group_concat(concat(LogLevel, '|', MSN, '|', CallerNr)) from ardena_user.globallogs "
                      "where LogEvent=?",
                      {event});
    }

    std::unique_ptr<frmLanguages> form;
    QString asked;
};

TEST_F(Languages, LoadSelectsTheFirstLanguage)
{
    EXPECT_EQ(form->windowTitle(), "Ardena II - Languages");
    ASSERT_EQ(form->lstLanguages->count(), 2);
    EXPECT_EQ(selected(), "English");
    EXPECT_EQ(shown(), "EN|You've been...|The caller...");
    form->lstLanguages->setCurrentRow(1);
    EXPECT_EQ(shown(), "DE|Sie wurden...|Der Anrufer...");
    EXPECT_TRUE(editable());
}

TEST_F(Languages, AddTakesTheNameCapitalisedAsShortNameAndSelectsIt)
{
    // The short name is the first two characters upper-cased. "x" has only one, and the apostrophe
    // of "o'brien" is kept as it is.
    struct Row {
        const char *name;
        const char *shortName;
    } rows[] = {{"german", "GE"}, {"x", "X"}, {"o'brien", "O'"}};
    for (const Row &row : rows) {
        answerName(row.name);
        EXPECT_EQ(asked, "New language|Please enter new language name...");
        // The new language is appended as the last row and becomes the selection.
        EXPECT_EQ(form->lstLanguages->item(form->lstLanguages->count() - 1)->text(), row.name);
        EXPECT_EQ(selected(), row.name);
        EXPECT_EQ(shown(), QString(row.shortName) + "|You've been...|The caller...");
        // `langIDs` runs parallel to the rows, so its last element must be the stored LangID.
        EXPECT_EQ(form->langIDs.back(),
                  scalar("select LangID from ardena_master.languages where LangName=?", {row.name}).toInt());
        // An add logs level 1 with an empty MSN and caller number.
        EXPECT_EQ(logged(QString("added language ") + row.name), "1||");
    }
    // An empty answer adds nothing: 2 demo languages + 3 added = 5.
    answerName("");
    EXPECT_EQ(form->lstLanguages->count(), 5);
    EXPECT_EQ(scalar("select count(*) from ardena_master.languages"), "5");
}

TEST_F(Languages, DeleteSelectsTheFollowerOrTheNewLast)
{
    answerName("French");
    // The list now holds English, Deutsch and French.
    form->lstLanguages->setCurrentRow(1); // Deutsch, in the middle
    // Cancel on the warning keeps all three languages.
    MessageBox::script({MessageBox::Answer::Cancel});
    form->cmdDelete_Click();
    EXPECT_EQ(form->lstLanguages->count(), 3);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Warning!");
    EXPECT_EQ(MessageBox::shown()[0].buttons, MessageBox::Buttons::OkCancel);

    // Deleting the middle row selects its follower, French, and shows French's details.
    form->cmdDelete_Click(); // unscripted: OK
    EXPECT_EQ(selected(), "French");
    EXPECT_EQ(shown(), "FR|You've been...|The caller...");
    EXPECT_EQ(logged("deleted language Deutsch"), "1||");
    // Only the languages row went.
    EXPECT_EQ(scalar("select count(*) from ardena_master.languages where LangID=2"), "0");
    // The language's message and selection rows stay in their tables.
    EXPECT_EQ(scalar("select count(*) from ardena_master.message where LangID=2"), "4");
    EXPECT_EQ(scalar("select count(*) from ardena_master.selection_youvebeen where LangID=2"), "3");

    // French is the last row, so its deletion selects the new last row, English.
    form->cmdDelete_Click(); // the last entry
    EXPECT_EQ(selected(), "English");
    EXPECT_EQ(form->langIDs, std::vector<int>{1});
}

// Another desk deleted it between the opening and the delete: the box says
// so, the entry goes as after a delete, and no delete is logged.
TEST_F(Languages, DeletingALanguageAnotherDeskDeletedSaysSo)
{
    answerName("French");
    form->lstLanguages->setCurrentRow(1); // Deutsch
    // The row goes behind the form's back, while the form still lists Deutsch.
    sql("delete from ardena_master.languages where LangID=2");
    MessageBox::script({MessageBox::Answer::Ok});
    form->cmdDelete_Click();
    // The first box is the warning, answered Ok, and the second reports the earlier delete.
    ASSERT_EQ(MessageBox::shown().size(), 2u);
    EXPECT_EQ(MessageBox::shown()[1].title, "Ardena II");
    EXPECT_EQ(MessageBox::shown()[1].text, "This language had already been deleted.");
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like 'deleted language%'"), "0");
    // The entry is removed just as after a real delete, and its follower, French, is selected.
    ASSERT_EQ(form->lstLanguages->count(), 2);
    EXPECT_EQ(form->lstLanguages->item(1)->text(), "French");
    EXPECT_EQ(selected(), "French");
    EXPECT_EQ(shown(), "FR|You've been...|The caller...");
    EXPECT_EQ(form->langIDs.size(), 2u);
}

TEST_F(Languages, DeletingTheOnlyLanguageLeavesNothingToEdit)
{
    sql("delete from ardena_master.languages where LangID=2");
    // The form is rebuilt so that it loads only English. The unscripted delete then removes the
    // last language.
    form = std::make_unique<frmLanguages>();
    form->cmdDelete_Click();
    EXPECT_EQ(form->lstLanguages->count(), 0);
    EXPECT_EQ(shown(), "||");
    EXPECT_FALSE(form->cmdDelete->isEnabled());
    EXPECT_FALSE(form->cmdSave->isEnabled());
    EXPECT_FALSE(form->txtYouveBeen->isEnabled());
    // With no language left, only Add stays usable. Adding one unlocks the details again.
    EXPECT_TRUE(form->cmdAdd->isEnabled());

    answerName("Italiano");
    EXPECT_TRUE(editable());
    EXPECT_EQ(selected(), "Italiano");
}

TEST_F(Languages, SaveWritesTheThreeBoxesAndStaysOpen)
{
    form->lstLanguages->setCurrentRow(1);
    // The short name is stored exactly as typed: lower case, trailing space included.
    form->txtLangShort->setText("de ");
    form->txtYouveBeen->setText("Sie wurden ...");
    form->txtTheCaller->setText("");
    form->cmdSave_Click();
    EXPECT_EQ(scalar("select concat_ws('|', LangName, LangShort, YouveBeen, TheCaller) from ardena_master.languages "
                     "where LangID=2"),
              "Deutsch|de |Sie wurden ...|");
    EXPECT_EQ(logged("changed language settings for Deutsch"), "1||");
    EXPECT_EQ(Subtitle().lblText[1]->text(), "Settings have been saved!");
}

TEST_F(Languages, TheCallWindowRebuildsItsLanguageListAfterwards)
{
    frmArdena window;
    // This runs inside the dialog opened by the menu. It changes the short name of the language
    // the dialog selects first, English, then saves and closes.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<frmLanguages *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->txtLangShort->setText("UK");
        dialog->cmdSave_Click();
        dialog->reject();
    });
    // The action is enabled first because Qt ignores `trigger` on a disabled action.
    window.mnuLanguages->setEnabled(true);
    window.mnuLanguages->trigger();
    ASSERT_GE(window.lstLanguages->count(), 1);
    // The call window's first language entry shows the new short name, so its list was read again
    // after the dialog closed.
    EXPECT_EQ(window.lstLanguages->item(0)->text(), "UK");
}

} // namespace
