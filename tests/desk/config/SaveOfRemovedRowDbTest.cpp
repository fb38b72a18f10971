// Saves in the configuration dialogs whose row another desk removed meanwhile: a box tells, and nothing claims success.
#include "desk/config/frmBodyEditor.h"
#include "desk/config/frmCustomerConfig.h"
#include "desk/config/frmHeaderFooter.h"
#include "desk/config/frmLanguages.h"
#include "tests/desk/config/BodyEditorFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <functional>
#include <memory>

namespace {

// A null list gives an empty result, so cases whose opener sets no list compare two empty lists.
QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Picks the entry by its exact text. A failed ASSERT here ends only this helper, not the calling
// test.
void select(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    list->setCurrentItem(found.first());
}

// One dialog's save after its row went: open the dialog, remove the row from
// another connection, edit and save. The dialog stays alive until checked.
struct RemovedRowCase {
    const char *name;
    // Sets list to the dialog's list widget when it has one; otherwise it stays nullptr.
    std::function<std::shared_ptr<QWidget>(QListWidget *&list)> open;
    const char *removal; // run on another connection
    std::function<void(QWidget *)> editAndSave;
    const char *boxTitle;
    const char *boxText;
    const char *logEvent; // the success log line that must not be written
};

class SaveOfRemovedRow : public DesignerDbTest, public ::testing::WithParamInterface<RemovedRowCase> {};

// The list is read before the removal, so the final comparison shows that the dialog neither
// reloaded nor dropped entries after the refused save.
TEST_P(SaveOfRemovedRow, TellsInABoxAndClaimsNothing)
{
    const RemovedRowCase &c = GetParam();
    QListWidget *list = nullptr;
    const std::shared_ptr<QWidget> form = c.open(list);
    const QStringList listBefore = entries(list);
    sql(c.removal);

    c.editAndSave(form.get());

    // Exactly one box is shown: the failure message, with no question or note besides it.
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    // An empty title is the program's own name, as the box shows it.
    EXPECT_EQ(MessageBox::shown()[0].title, *c.boxTitle ? QString(c.boxTitle) : QApplication::applicationDisplayName());
    EXPECT_EQ(MessageBox::shown()[0].text, c.boxText);
    EXPECT_EQ(subtitle(), "") << "no success subtitle";
    // logEvent is a LIKE pattern, and no log line may match it.
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like ?", {c.logEvent}), "0");
    EXPECT_EQ(entries(list), listBefore) << "the list changes only with the row";
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Dialogs, SaveOfRemovedRow,
    ::testing::Values(
        RemovedRowCase{"language",
            [](QListWidget *&list) {
                auto form = std::make_shared<frmLanguages>();
                list = form->lstLanguages;
                // The second entry is selected before LangID=2 is removed, so the save addresses
                // the language that is gone.
                form->lstLanguages->setCurrentRow(1);
                return form;
            },
            "delete from ardena_master.languages where LangID=2",
            [](QWidget *w) {
                auto *form = static_cast<frmLanguages *>(w);
                form->txtYouveBeen->setText("Sie wurden ...");
                form->cmdSave_Click();
            },
            "Ardena II", "Nothing has been saved! The data of this language is no longer in the database.",
            "changed language settings%"},
        RemovedRowCase{"body_template_of_a_deleted_language",
            [](QListWidget *&) { return std::make_shared<frmBodyEditor>(); },
            "delete from ardena_master.languages where LangID=1",
            [](QWidget *w) {
                auto *form = static_cast<frmBodyEditor *>(w);
                // Edits the text box of the template of language 1, the language that the removal
                // deletes.
                form->SetBoxText(2, "lost?");
                form->cmdEditorSaveMessage_Click();
            },
            "Ardena II", "Nothing has been saved! This language is no longer in the database.",
            "changed body message%"},
        RemovedRowCase{"header_footer",
            [](QListWidget *&) { return std::make_shared<frmHeaderFooter>(); },
            "delete from ardena_master.settings",
            [](QWidget *w) {
                auto *form = static_cast<frmHeaderFooter *>(w);
                form->txtMailHeader->setPlainText("lost?");
                // The whole settings table is emptied, so the save finds no row. Its box has an
                // empty title, which the test maps to the application display name.
                form->cmdMsgCommonSave_Click();
            },
            "", "Settings not found in database!", "changed header/footer"},
        RemovedRowCase{"customer",
            [](QListWidget *&list) {
                auto form = std::make_shared<frmCustomerConfig>();
                list = form->lstCustomers;
                // Greenfield IT is the customer with ID=3, the row that the removal deletes.
                select(form->lstCustomers, "Greenfield IT");
                return form;
            },
            "delete from ardena_client.customers where ID=3",
            [](QWidget *w) {
                auto *form = static_cast<frmCustomerConfig *>(w);
                form->txtCustomersName->setText("Renamed IT");
                form->cmdSave_Click();
            },
            "Ardena 3 Control Center", "Customer not found in database!", "%customer%"}),
    [](const ::testing::TestParamInfo<RemovedRowCase> &info) { return std::string(info.param.name); });

} // namespace
