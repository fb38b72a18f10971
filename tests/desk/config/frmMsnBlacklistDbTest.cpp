// The blacklist dialog against the demo data: list, add by button and Enter, remove and the selection after it.
#include "desk/config/MsnBlacklist.h"
#include "desk/config/frmMsnBlacklist.h"
#include "tests/desk/core/DeskFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QKeyEvent>

#include <memory>

namespace {

// Each test starts from the demo data plus two inserted MSNs and a dialog built after they are
// written, so the dialog opens with three entries: 0201, 0301234599 and 0401.
class Blacklist : public DeskDbTest {
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        test::TestDatabase::connectMaster(dbConnection);
        sql("insert into ardena_master.msn_blacklist (MSN) values ('0401'), ('0201')");
        // The dialog is built only after the inserts, so its load sees the two new rows.
        form = std::make_unique<frmMsnBlacklist>();
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base tear-down runs, in the reverse order of SetUp.
        form.reset();
        DeskDbTest::TearDown();
    }

    // Returns the entries in list order, so comparing the result also checks how the dialog sorts
    // them.
    QStringList listed() const
    {
        QStringList texts;
        for (int i = 0; i < form->lstMSNBlacklist->count(); ++i)
            texts << form->lstMSNBlacklist->item(i)->text();
        return texts;
    }
    QString selected() const
    {
        const auto items = form->lstMSNBlacklist->selectedItems();
        // "(none)" stands for no selection, so it cannot be confused with a selected entry whose
        // text is empty.
        return items.isEmpty() ? QStringLiteral("(none)") : items.first()->text();
    }
    QString stored(const QString &msn) const
    {
        // With binary the comparison is exact, so " 0999 " does not match "0999" through the
        // trailing-blank padding of a normal collation.
        return scalar("select count(*) from ardena_master.msn_blacklist where MSN=binary ?", {msn});
    }
    // Counts every log row; tests compare a count taken before an action with one taken after it
    // to prove that nothing was logged.
    QString logs() const { return scalar("select count(*) from ardena_user.globallogs"); }

    void pressEnter()
    {
        // The event carries "\r" as its text as well as the key, and sendEvent delivers it
        // straight to the line edit without any need for focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(form->txtAddMSNtoBlacklist, &press);
    }

    std::unique_ptr<frmMsnBlacklist> form;
};

TEST_F(Blacklist, LoadListsAscending)
{
    EXPECT_EQ(form->windowTitle(), "Ardena II - MSN Blacklist");
    // The list is in ascending string order and nothing is selected after the load.
    EXPECT_EQ(listed(), QStringList({"0201", "0301234599", "0401"}));
    EXPECT_EQ(selected(), "(none)");
}

TEST_F(Blacklist, ButtonAndEnterAddAsTypedInSortedPlace)
{
    form->txtAddMSNtoBlacklist->setText("0300");
    form->cmdAddMSNtoBlacklist->click();
    form->txtAddMSNtoBlacklist->setText(" 0999 ");
    // The button, the Enter key and a direct call to the handler must all take the same add path.
    pressEnter();
    form->txtAddMSNtoBlacklist->setText("0300"); // twice is allowed
    form->cmdAddMSNtoBlacklist_Click();
    form->txtAddMSNtoBlacklist->setText("03'01"); // a quote is only a character
    form->cmdAddMSNtoBlacklist_Click();

    // Entries keep their blanks as typed and sort as plain strings: the blank sorts before any
    // digit, and the quote sorts before '0', so "03'01" comes before "0300".
    EXPECT_EQ(listed(), QStringList({" 0999 ", "0201", "03'01", "0300", "0300", "0301234599", "0401"}));
    EXPECT_EQ(form->txtAddMSNtoBlacklist->text(), "");
    EXPECT_EQ(stored(" 0999 "), "1");
    EXPECT_EQ(stored("0300"), "2");
    EXPECT_EQ(stored("03'01"), "1");
    // The MSN's own blanks produce the double spaces: "added " + " 0999 " + " to blacklist".
    EXPECT_EQ(scalar("select LogEvent from ardena_user.globallogs where LogEvent like '%0999%'"),
              "added  0999  to blacklist");
}

TEST_F(Blacklist, EmptyBoxAddsNothing)
{
    const QString before = logs();
    // Both the button and Enter are tried with the box empty; neither one may add a row or write a
    // log.
    form->cmdAddMSNtoBlacklist_Click();
    pressEnter();
    EXPECT_EQ(form->lstMSNBlacklist->count(), 3);
    EXPECT_EQ(scalar("select count(*) from ardena_master.msn_blacklist"), "3");
    EXPECT_EQ(logs(), before);
}

TEST_F(Blacklist, RemoveDeletesOneRowAndSelectsTheNext)
{
    form->cmdRemoveMSNfromBlacklist_Click(); // nothing selected: nothing happens
    EXPECT_EQ(form->lstMSNBlacklist->count(), 3);

    // A second 0201 row is added and the dialog is rebuilt, so it loads four entries and row 0 is
    // one of the two 0201s.
    sql("insert into ardena_master.msn_blacklist (MSN) values ('0201')");
    form = std::make_unique<frmMsnBlacklist>();
    form->lstMSNBlacklist->setCurrentRow(0);
    form->cmdRemoveMSNfromBlacklist_Click();
    // Only one row is deleted, and the selection moves to the next entry, which is the other 0201.
    EXPECT_EQ(stored("0201"), "1"); // one of the two rows: still blacklisted
    EXPECT_EQ(listed(), QStringList({"0201", "0301234599", "0401"}));
    EXPECT_EQ(selected(), "0201");
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent='deleted 0201 from blacklist' "
                     "and LogLevel=1"),
              "1");

    // Removing the last entry selects the new last one; the two removals that follow use that
    // moved selection and empty the list.
    form->lstMSNBlacklist->setCurrentRow(2);
    form->cmdRemoveMSNfromBlacklist_Click(); // the last entry
    EXPECT_EQ(selected(), "0301234599");
    for (int i = 0; i < 2; ++i)
        form->cmdRemoveMSNfromBlacklist_Click();
    EXPECT_EQ(form->lstMSNBlacklist->count(), 0);
    EXPECT_EQ(selected(), "(none)");
    EXPECT_EQ(scalar("select count(*) from ardena_master.msn_blacklist"), "0");
}

TEST_F(Blacklist, RemovingARowAnotherDeskRemovedLogsNothing)
{
    // The row is selected, then deleted under the dialog; the removal only drops the entry, with
    // no log and no message box.
    form->lstMSNBlacklist->setCurrentRow(2);
    sql("delete from ardena_master.msn_blacklist where MSN='0401'");
    const QString before = logs();
    form->cmdRemoveMSNfromBlacklist_Click();
    EXPECT_EQ(listed(), QStringList({"0201", "0301234599"}));
    EXPECT_EQ(logs(), before);
    EXPECT_TRUE(MessageBox::shown().empty());
}

} // namespace
