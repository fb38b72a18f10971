// Saves of the settings, header/footer, customer, template, selection and language windows while another desk changed the row.
#include "desk/config/frmBodyEditor.h"
#include "desk/config/frmCustomerConfig.h"
#include "desk/config/frmHeaderFooter.h"
#include "desk/config/frmLanguages.h"
#include "desk/config/frmOtherSettings.h"
#include "desk/config/frmSelEditor.h"
#include "desk/config/frmSmtpSettings.h"
#include "tests/desk/config/BodyEditorFixture.h"
#include "tests/desk/config/OtherDeskCase.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <functional>
#include <memory>

namespace {

// Runs each OtherDeskCase against the demo database through CheckSaveOverOtherDesk.
class SaveOverOtherDesk : public DesignerDbTest, public ::testing::WithParamInterface<OtherDeskCase> {};

TEST_P(SaveOverOtherDesk, KeepsWhatTheUserLeftAndAsksBeforeOverwriting)
{
    // sql runs each statement of otherDesk, split on ";\n", after the window has loaded. This
    // leaves the window's view older than the database.
    CheckSaveOverOtherDesk(GetParam(), [](const QString &statement) { sql(statement); });
}

// Returns a factory rather than a window, so each case constructs its window only inside the test
// body, never at instantiation.
template <typename W> std::function<std::shared_ptr<QWidget>()> opener()
{
    return [] { return std::make_shared<W>(); };
}

// Opens the customer window on Greenfield IT, the customer with ID=3 that the customer cases'
// statements and checks use.
std::shared_ptr<QWidget> openCustomer()
{
    auto form = std::make_shared<frmCustomerConfig>();
    form->lstCustomers->setCurrentItem(form->lstCustomers->findItems("Greenfield IT", Qt::MatchExactly).first());
    return form;
}

// As static_casts the QWidget back to the window type, so each save must be paired with an opener
// of the same class.
const auto smtpSave = As<frmSmtpSettings>([](frmSmtpSettings *f) { f->cmdSaveSettings_Click(); });
const auto otherSave = As<frmOtherSettings>([](frmOtherSettings *f) { f->cmdSaveConfiguration_Click(); });
const auto headerSave = As<frmHeaderFooter>([](frmHeaderFooter *f) { f->cmdMsgCommonSave_Click(); });
const auto customerSave = As<frmCustomerConfig>([](frmCustomerConfig *f) { f->cmdSave_Click(); });
const auto bodySave = As<frmBodyEditor>([](frmBodyEditor *f) { f->cmdEditorSaveMessage_Click(); });
const auto selSave = As<frmSelEditor>([](frmSelEditor *f) { f->cmdSave_Click(); });
const auto languageSave = As<frmLanguages>([](frmLanguages *f) { f->cmdSave_Click(); });
// The captions of language 1, as "YouveBeen|TheCaller".
const char *const english = "select concat(YouveBeen, '|', TheCaller) from ardena_master.languages where LangID=1";

// The subject and text of the message type 0 template of language 1. The template cases edit box 1
// for the subject and box 2 for the text.
const char *const english0 = "select concat(Subject, '|', Text) from ardena_master.message where LangID=1 and "
                             "MessageType=0";
// The "You've been" list of language 1, as "EntryID:TextShort" pairs in EntryID order, so a swap
// or an added row shows in the string.
const char *const youveBeen = "select group_concat(concat(EntryID, ':', TextShort) order by EntryID) from "
                              "ardena_master.selection_youvebeen where LangID=1";

INSTANTIATE_TEST_SUITE_P(Windows, SaveOverOtherDesk,
    ::testing::Values(
        OtherDeskCase{"smtp_untouched_server", opener<frmSmtpSettings>(),
            "update ardena_master.settings set SMTPServer='other.example.org'",
            As<frmSmtpSettings>([](frmSmtpSettings *f) { f->txtMailSender->setText("me@example.org"); }), smtpSave,
            "select concat(SMTPServer, '|', MailSender, '|', MailCopy) from ardena_master.settings",
            "other.example.org|me@example.org|archive@example.org", nullptr, nullptr},
        OtherDeskCase{"smtp_server_on_both", opener<frmSmtpSettings>(),
            "update ardena_master.settings set SMTPServer='other.example.org'",
            As<frmSmtpSettings>([](frmSmtpSettings *f) { f->txtSMTPServer->setText("mine.example.org"); }), smtpSave,
            "select SMTPServer from ardena_master.settings", "other.example.org",
            "The SMTP settings (SMTP server) have been changed by someone else since this window opened. Do you "
            "want to overwrite them?",
            "mine.example.org"},
        OtherDeskCase{"other_settings_untouched_host", opener<frmOtherSettings>(),
            "update ardena_master.settings set TAPIServer='pbx2'",
            As<frmOtherSettings>([](frmOtherSettings *f) { f->chkAskBeforeCancel->setChecked(false); }), otherSave,
            "select concat(TAPIServer, '|', AskBeforeCancel, '|', AskBeforeChange) from ardena_master.settings",
            "pbx2|0|0", nullptr, nullptr},
        OtherDeskCase{"other_settings_host_on_both", opener<frmOtherSettings>(),
            "update ardena_master.settings set TAPIServer='pbx2', AskBeforeChange=1",
            As<frmOtherSettings>([](frmOtherSettings *f) {
                // pbx2 against pbx3 is the only conflict, so the question names TAPIServer alone
                // and the overwritten value still ends in 1.
                f->txtTAPIServer->setText("pbx3");
                f->chkAskBeforeChange->setChecked(true); // the same value: no change meets another
            }),
            otherSave, "select concat(TAPIServer, '|', AskBeforeChange) from ardena_master.settings", "pbx2|1",
            "The other settings (TAPIServer) have been changed by someone else since this window "
            "opened. Do you want to overwrite them?",
            "pbx3|1"},
        OtherDeskCase{"header_untouched_footer", opener<frmHeaderFooter>(),
            "update ardena_master.settings set MailFooter='Their footer'",
            As<frmHeaderFooter>([](frmHeaderFooter *f) { f->txtMailHeader->setPlainText("My header"); }), headerSave,
            "select concat(MailHeader, '|', MailFooter) from ardena_master.settings", "My header|Their footer",
            nullptr, nullptr},
        OtherDeskCase{"header_on_both", opener<frmHeaderFooter>(),
            "update ardena_master.settings set MailHeader='Their header'",
            As<frmHeaderFooter>([](frmHeaderFooter *f) { f->txtMailHeader->setPlainText("My\nheader"); }), headerSave,
            "select MailHeader from ardena_master.settings", "Their header",
            "The header and footer (mail header) have been changed by someone else since this window opened. Do "
            "you want to overwrite them?",
            "My\r\nheader"},
        OtherDeskCase{"customer_untouched_notes", openCustomer,
            "update ardena_client.customers set Notes='Theirs' where ID=3",
            As<frmCustomerConfig>([](frmCustomerConfig *f) { f->txtTelephone->setText("089 1"); }), customerSave,
            "select concat(DisplayName, '|', Tel, '|', Notes) from ardena_client.customers where ID=3",
            "Greenfield IT|089 1|Theirs", nullptr, nullptr},
        OtherDeskCase{"customer_name_on_both", openCustomer,
            "update ardena_client.customers set DisplayName='Greenfield AG' where ID=3",
            As<frmCustomerConfig>([](frmCustomerConfig *f) { f->txtCustomersName->setText("Greenfield Ltd"); }),
            customerSave, "select DisplayName from ardena_client.customers where ID=3", "Greenfield AG",
            "The details of this customer (name) have been changed by someone else since this window opened. Do "
            "you want to overwrite them?",
            "Greenfield Ltd"},
        OtherDeskCase{"template_untouched_subject", opener<frmBodyEditor>(),
            "update ardena_master.message set Subject='Their subject' where LangID=1 and MessageType=0",
            As<frmBodyEditor>([](frmBodyEditor *f) { f->SetBoxText(2, "My text"); }), bodySave, english0,
            "Their subject|My text", nullptr, nullptr},
        OtherDeskCase{"template_subject_on_both", opener<frmBodyEditor>(),
            "update ardena_master.message set Subject='Their subject' where LangID=1 and MessageType=0",
            As<frmBodyEditor>([](frmBodyEditor *f) { f->SetBoxText(1, "My subject"); }), bodySave,
            "select Subject from ardena_master.message where LangID=1 and MessageType=0", "Their subject",
            "The texts of this message (subject) have been changed by someone else since this window opened. Do "
            "you want to overwrite them?",
            "My subject"},
        OtherDeskCase{"selection_untouched_list", opener<frmSelEditor>(),
            "insert into ardena_master.selection_thecaller (LangID, EntryID, TextDisplay) values (1, 4, 'theirs')",
            As<frmSelEditor>([](frmSelEditor *f) { f->entries[0][3].shortText = "mine"; }), selSave,
            "select concat((select group_concat(TextDisplay order by EntryID) from ardena_master.selection_thecaller "
            "where LangID=1), '|', (select TextShort from ardena_master.selection_youvebeen where LangID=1 and "
            "EntryID=3))",
            "will call again,asks for a call back,urgent,left no message,theirs|mine", nullptr, nullptr},
        OtherDeskCase{"selection_list_on_both", opener<frmSelEditor>(),
            "insert into ardena_master.selection_youvebeen (LangID, EntryID, TextDisplay, TextShort) values (1, 4, "
            "'theirs', 'T')",
            As<frmSelEditor>([](frmSelEditor *f) { std::swap(f->entries[0][0], f->entries[0][1]); }), selSave,
            youveBeen, "0:Call,1:Call back,2:Visit,3:Parcel,4:T",
            "The selection lists of this language (\"You've been\" selection) have been changed by someone else "
            "since this window opened. Do you want to overwrite them?",
            "0:Call back,1:Call,2:Visit,3:Parcel"},
        OtherDeskCase{"language_untouched_caption", opener<frmLanguages>(),
            "update ardena_master.languages set TheCaller='Caller:' where LangID=1",
            As<frmLanguages>([](frmLanguages *f) { f->txtYouveBeen->setText("You were..."); }), languageSave, english,
            "You were...|Caller:", nullptr, nullptr},
        OtherDeskCase{"language_caption_on_both", opener<frmLanguages>(),
            "update ardena_master.languages set YouveBeen='Their text' where LangID=1",
            As<frmLanguages>([](frmLanguages *f) { f->txtYouveBeen->setText("You were..."); }), languageSave, english,
            "Their text|The caller...",
            "The texts of this language (\"You've been\") have been changed by someone else since this window "
            "opened. Do you want to overwrite them?",
            "You were...|The caller..."}),
    [](const ::testing::TestParamInfo<OtherDeskCase> &info) { return std::string(info.param.name); });

// A save of a window whose boxes the user left as they were writes nothing,
// and logs nothing either.
TEST_F(DesignerDbTest, ASaveThatChangedNothingLogsNothing)
{
    // Each window is opened and saved with no edit in between.
    const struct {
        const char *name;
        std::function<std::shared_ptr<QWidget>()> open;
        std::function<void(QWidget *)> save;
    } windows[] = {
        {"smtp", opener<frmSmtpSettings>(), smtpSave},
        {"other", opener<frmOtherSettings>(), otherSave},
        {"header", opener<frmHeaderFooter>(), headerSave},
        {"customer", openCustomer, customerSave},
        {"body", opener<frmBodyEditor>(), bodySave},
        {"selections", opener<frmSelEditor>(), selSave},
        {"language", opener<frmLanguages>(), languageSave},
    };
    for (const auto &w : windows) {
        // SCOPED_TRACE tags any failure in this pass with the window's name.
        SCOPED_TRACE(w.name);
        // A fresh window is made for each pass, so no pass carries another's state.
        const std::shared_ptr<QWidget> form = w.open();
        // The log count is taken after the window has loaded, so only what the save writes is
        // compared.
        const QString before = test::TestDatabase::scalar("select count(*) from ardena_user.globallogs");
        MessageBox::clear();
        w.save(form.get());
        // No answer is scripted, so any box fails the check and its text is printed.
        EXPECT_TRUE(MessageBox::shown().empty()) << MessageBox::shown()[0].text.toStdString();
        EXPECT_EQ(test::TestDatabase::scalar("select count(*) from ardena_user.globallogs"), before);
    }
}

// After a save the window stays open: its next save compares with what that
// save left, not with what the window first loaded.
TEST_F(DesignerDbTest, ASecondSaveComparesWithTheFirst)
{
    // The first save meets no rival change, and it sets the window's baseline to "First".
    frmHeaderFooter form;
    form.txtMailHeader->setPlainText("First");
    form.cmdMsgCommonSave_Click();
    // The other desk changes only the footer, and only after the first save.
    sql("update ardena_master.settings set MailFooter='Their footer'");
    form.txtMailHeader->setPlainText("Second");
    // No is scripted so that an unexpected question would keep the stored header and also fail the
    // final check.
    MessageBox::script({MessageBox::Answer::No});
    form.cmdMsgCommonSave_Click();
    EXPECT_TRUE(MessageBox::shown().empty());
    // The header is compared with "First", the value the first save left, so it is not a conflict.
    // The footer keeps the other desk's change.
    EXPECT_EQ(scalar("select concat(MailHeader, '|', MailFooter) from ardena_master.settings"), "Second|Their footer");
}

// A save that leaves another desk's change in place does not make the window
// show it: a later change of that part by the user still asks first.
struct UnseenChangeCase {
    const char *name;
    std::function<std::shared_ptr<QWidget>()> open;
    const char *otherDesk;
    std::function<void(QWidget *)> firstEdit;  // of another part
    std::function<void(QWidget *)> secondEdit; // of the part the other desk changed
    std::function<void(QWidget *)> save;
    // check and kept describe the state after both saves: the first edit and the other desk's
    // change side by side.
    const char *check;
    const char *kept;
    // The question the second save must ask, naming the part the other desk changed.
    const char *question;
};

class UnseenChange : public DesignerDbTest, public ::testing::WithParamInterface<UnseenChangeCase> {};

// Both saves are answered No. The first save writes another part and must ask nothing. It must not
// take the other desk's value in as seen, so the second edit, of the changed part, still meets a
// conflict.
TEST_P(UnseenChange, StillAsksAfterASaveOfAnotherPart)
{
    const UnseenChangeCase &c = GetParam();
    const std::shared_ptr<QWidget> form = c.open();
    // The other desk's change comes after the window has loaded, as in the cases above.
    sql(c.otherDesk);
    c.firstEdit(form.get());
    // The recorded boxes are cleared before each save, so shown() holds only that save's boxes.
    MessageBox::clear();
    MessageBox::script({MessageBox::Answer::No});
    c.save(form.get());
    // ASSERT stops the test here, because the second step means nothing once the first save has
    // asked.
    ASSERT_TRUE(MessageBox::shown().empty()) << MessageBox::shown()[0].text.toStdString();
    c.secondEdit(form.get());
    MessageBox::clear();
    MessageBox::script({MessageBox::Answer::No});
    c.save(form.get());
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].text, c.question);
    // After the No, kept holds the first edit next to the other desk's change, e.g. "My
    // header|Their footer".
    EXPECT_EQ(scalar(c.check), c.kept);
}

// In the selection case, the caller list is edited first while the other desk adds a row to the
// "You've been" list. The swap in that list then conflicts, and kept still ends in the other
// desk's "4:T".
INSTANTIATE_TEST_SUITE_P(Windows, UnseenChange,
    ::testing::Values(
        UnseenChangeCase{"header_footer", opener<frmHeaderFooter>(),
            "update ardena_master.settings set MailFooter='Their footer'",
            As<frmHeaderFooter>([](frmHeaderFooter *f) { f->txtMailHeader->setPlainText("My header"); }),
            As<frmHeaderFooter>([](frmHeaderFooter *f) { f->txtMailFooter->setPlainText("My footer"); }), headerSave,
            "select concat(MailHeader, '|', MailFooter) from ardena_master.settings", "My header|Their footer",
            "The header and footer (mail footer) have been changed by someone else since this window opened. Do "
            "you want to overwrite them?"},
        UnseenChangeCase{"customer", openCustomer,
            "update ardena_client.customers set Notes='Theirs' where ID=3",
            As<frmCustomerConfig>([](frmCustomerConfig *f) { f->txtTelephone->setText("089 1"); }),
            As<frmCustomerConfig>([](frmCustomerConfig *f) { f->txtNotes->setText("Mine"); }), customerSave,
            "select concat(Tel, '|', Notes) from ardena_client.customers where ID=3", "089 1|Theirs",
            "The details of this customer (notes) have been changed by someone else since this window opened. Do "
            "you want to overwrite them?"},
        UnseenChangeCase{"template", opener<frmBodyEditor>(),
            "update ardena_master.message set Subject='Their subject' where LangID=1 and MessageType=0",
            As<frmBodyEditor>([](frmBodyEditor *f) { f->SetBoxText(2, "My text"); }),
            As<frmBodyEditor>([](frmBodyEditor *f) { f->SetBoxText(1, "My subject"); }), bodySave, english0,
            "Their subject|My text",
            "The texts of this message (subject) have been changed by someone else since this window opened. Do "
            "you want to overwrite them?"},
        UnseenChangeCase{"selection", opener<frmSelEditor>(),
            "insert into ardena_master.selection_youvebeen (LangID, EntryID, TextDisplay, TextShort) values (1, 4, "
            "'theirs', 'T')",
            As<frmSelEditor>([](frmSelEditor *f) { f->entries[1][0].shortText = "mine"; }),
            As<frmSelEditor>([](frmSelEditor *f) { std::swap(f->entries[0][0], f->entries[0][1]); }), selSave,
            youveBeen, "0:Call,1:Call back,2:Visit,3:Parcel,4:T",
            "The selection lists of this language (\"You've been\" selection) have been changed by someone else "
            "since this window opened. Do you want to overwrite them?"}),
    [](const ::testing::TestParamInfo<UnseenChangeCase> &info) { return std::string(info.param.name); });

} // namespace
