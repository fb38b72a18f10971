// The SMTP dialog against the demo data: load, the log-on switch, the help box, save, refused values, closing unsaved.
#include "desk/config/SmtpSettings.h"
#include "desk/config/frmSmtpSettings.h"
#include "tests/desk/core/DeskFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Fixture that stores known log-on values and a character set missing from the list, then builds
// the dialog so each test starts with them loaded.
class SmtpDialog : public DeskDbTest {
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        test::TestDatabase::connectMaster(dbConnection);
        sql("update ardena_master.settings set SMTPAuthentification=1, SMTPAuthUser='desk', "
            "SMTPAuthPass='s3cret!pw', MailCharSet='x-custom'");
        // The dialog is built after the update so that it loads the changed row.
        form = std::make_unique<frmSmtpSettings>();
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base class tears down the test environment.
        form.reset();
        DeskDbTest::TearDown();
    }

    static QString row()
    {
        // Returns every column the dialog edits, joined by '|'. concat_ws skips NULLs, so a NULL
        // column drops a field instead of leaving it empty.
        return scalar("select concat_ws('|', SMTPServer, SMTPAuthentification, SMTPAuthUser, SMTPAuthPass, MailCopy, "
                      "MailSender, MailSenderName, MailCharSet) from ardena_master.settings");
    }
    bool logOnEnabled() const
    {
        return form->txtSMTPAuthUser->isEnabled() && form->txtSMTPAuthPass->isEnabled()
               && form->lblSMTPAuthUser->isEnabled() && form->lblSMTPAuthPass->isEnabled();
    }
    // This is not the negation of logOnEnabled; both return false when only some of the widgets
    // are enabled.
    bool logOnDisabled() const
    {
        return !form->txtSMTPAuthUser->isEnabled() && !form->txtSMTPAuthPass->isEnabled()
               && !form->lblSMTPAuthUser->isEnabled() && !form->lblSMTPAuthPass->isEnabled();
    }

    std::unique_ptr<frmSmtpSettings> form;
};

TEST_F(SmtpDialog, LoadShowsTheRowWithThePasswordMasked)
{
    EXPECT_EQ(form->windowTitle(), "Ardena II - SMTP settings");
    EXPECT_EQ(form->txtSMTPServer->text(), "mail.example.org");
    EXPECT_TRUE(form->chkSMTPAuthentification->isChecked());
    EXPECT_TRUE(logOnEnabled());
    EXPECT_EQ(form->txtSMTPAuthUser->text(), "desk");
    EXPECT_EQ(form->txtSMTPAuthPass->text(), "s3cret!pw");
    EXPECT_EQ(form->txtSMTPAuthPass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->txtMailCopy->text(), "archive@example.org");
    EXPECT_EQ(form->txtMailSender->text(), "desk@example.org");
    EXPECT_EQ(form->txtMailSenderName->text(), "Ardena answering service");
    EXPECT_EQ(form->cmbMailCharSet->currentText(), "x-custom"); // not one of the list, shown all the same
    // The list holds 11 entries, and the help box test ties its lines to them.
    EXPECT_EQ(form->cmbMailCharSet->count(), 11);
}

TEST_F(SmtpDialog, OnlyOneLoadsAsTicked)
{
    // Only the value 1 loads as ticked. Both 0 and 2 load unticked, with the password box off.
    for (int value : {0, 2}) {
        sql("update ardena_master.settings set SMTPAuthentification=?", {value});
        frmSmtpSettings other;
        EXPECT_FALSE(other.chkSMTPAuthentification->isChecked()) << value;
        EXPECT_FALSE(other.txtSMTPAuthPass->isEnabled()) << value;
    }
}

TEST_F(SmtpDialog, SaveWritesEveryColumnLogsWithoutThePasswordAndCloses)
{
    form->show();
    // The server's spaces are kept as typed and the quote in the password is stored unchanged. An
    // empty character set saves an empty last field.
    form->txtSMTPServer->setText(" smtp.example.net ");
    form->txtSMTPAuthPass->setText("n3w'pass");
    form->cmbMailCharSet->setEditText("");
    form->cmdSaveSettings->click();
    EXPECT_EQ(row(), " smtp.example.net |1|desk|n3w'pass|archive@example.org|desk@example.org|"
                     "Ardena answering service|");
    EXPECT_EQ(scalar("select group_concat(concat(LogLevel, '|', MSN, '|', CallerNr)) from ardena_user.globallogs "
                     "where LogEvent=?",
                     {"changed SMTP settings"}),
              "1||");
    // No log text contains any part of the new password.
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like '%n3w%'"), "0");
    EXPECT_EQ(Subtitle().lblText[1]->text(), "Settings have been saved!");
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SmtpDialog, UntickedLogOnStoresNoUserOrPassword)
{
    // click() toggles the loaded tick off and disables the log-on widgets.
    form->chkSMTPAuthentification->click();
    EXPECT_TRUE(logOnDisabled());
    EXPECT_EQ(form->txtSMTPAuthUser->text(), "desk"); // the boxes keep what they show
    form->cmdSaveSettings_Click();
    // With log-on unticked, the save stores 0 and empties user and password, even though the boxes
    // still show them.
    EXPECT_EQ(scalar("select concat_ws('|', SMTPAuthentification, SMTPAuthUser, SMTPAuthPass) from "
                     "ardena_master.settings"),
              "0||");

    frmSmtpSettings again;
    EXPECT_FALSE(again.chkSMTPAuthentification->isChecked());
    EXPECT_EQ(again.txtSMTPAuthUser->text(), "");
    EXPECT_EQ(again.txtSMTPAuthPass->text(), "");
    EXPECT_FALSE(again.txtSMTPAuthUser->isEnabled());
}

TEST_F(SmtpDialog, HelpBoxListsTheCharacterSetsInListOrder)
{
    form->cmdCharSetHelp->click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena II");
    EXPECT_EQ(MessageBox::shown()[0].icon, MessageBox::Icon::None);
    // The box joins its lines with "\r\n". There is one line per list entry, in list order, each
    // starting with the entry and a space.
    const QStringList lines = MessageBox::shown()[0].text.split("\r\n");
    ASSERT_EQ(lines.size(), form->cmbMailCharSet->count());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(form->cmbMailCharSet->itemText(i) + ' ')) << lines[i].toStdString();
    EXPECT_EQ(lines.first(), "UTF-8 Unicode, worldwide.");
    EXPECT_EQ(lines.last(), "WINDOWS-1255 Hebrew.");
}

TEST_F(SmtpDialog, ClosingWithoutSaveWritesNothing)
{
    const QString before = row();
    const QString logs = scalar("select count(*) from ardena_user.globallogs");
    form->txtSMTPServer->setText("changed");
    // reject closes the dialog, and reset destroys it, so any write on close or destruction would
    // show in the row or the log count.
    form->reject();
    form.reset();
    EXPECT_EQ(row(), before);
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs"), logs);
}

// Server, sender and copy go into the SMTP dialogue and mail headers as one line each.
TEST_F(SmtpDialog, LineBreaksAndControlCharactersAreRefusedAndTheDialogStays)
{
    // Each row holds a box, its caption in the message, and a one-line-breaking value. DEL (0x7F)
    // and tab count as control characters too.
    const struct {
        QLineEdit *box;
        const char *caption;
        QString value;
    } rows[] = {
        {form->txtSMTPServer, "SMTP server", "mail.example.org\r\nRCPT TO:<x@example.org>"},
        {form->txtMailSender, "email sender address", "desk@example.org\nBcc: x@example.org"},
        {form->txtMailCopy, "email copy", QString("a@example.org") + QChar(0x7F)},
        {form->txtMailCopy, "email copy", "a@example.org\tb"},
    };
    form->show();
    const QString before = row();
    // Each refused value stays in its box and the dialog stays open. The box is restored
    // afterwards, so only one bad value is present at a time.
    for (const auto &r : rows) {
        const QString shown = r.box->text();
        r.box->setText(r.value);
        form->cmdSaveSettings->click();
        EXPECT_EQ(lastBoxText(), QString("The \"") + r.caption
                                     + "\" must be one line, without line breaks or control characters.")
            << r.caption;
        EXPECT_EQ(r.box->text(), r.value);
        EXPECT_TRUE(form->isVisible());
        r.box->setText(shown);
    }
    EXPECT_EQ(row(), before);
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent='changed SMTP settings'"), "0");
    // A refused save leaves no busy subtitle behind.
    EXPECT_FALSE(frmSubtitle::busy());
}

// The box names the characters, except those of the password.
TEST_F(SmtpDialog, CharactersOutsideTheCodePageAreRefused)
{
    const QString before = row();
    // Ω lies outside the database's code page; € lies inside it.
    form->txtMailSenderName->setText("Ardena Ω");
    form->cmdSaveSettings_Click();
    EXPECT_TRUE(lastBoxText().startsWith("The database cannot store these characters: Ω (U+03A9)"));
    form->txtMailSenderName->setText("Ardena €");
    // For the password, the message does not name the characters, so nothing of the password is
    // shown.
    form->txtSMTPAuthPass->setText("pässwört-Ω");
    form->cmdSaveSettings_Click();
    EXPECT_EQ(lastBoxText(), "The password holds characters the database cannot store.");
    // Neither refused save wrote anything.
    EXPECT_EQ(row(), before);
    form->txtSMTPAuthPass->setText("pässwört-€");
    form->cmdSaveSettings_Click();
    EXPECT_EQ(scalar("select concat(MailSenderName, '|', SMTPAuthPass) from ardena_master.settings"),
              "Ardena €|pässwört-€");
}

TEST_F(SmtpDialog, WithoutASettingsRowSaveAddsNone)
{
    // With no settings row, the dialog loads empty boxes, and the save shows a message instead of
    // inserting a row.
    sql("delete from ardena_master.settings");
    frmSmtpSettings empty;
    EXPECT_EQ(empty.txtSMTPServer->text(), "");
    empty.cmdSaveSettings_Click();
    EXPECT_EQ(scalar("select count(*) from ardena_master.settings"), "0");
    EXPECT_EQ(lastBoxText(), "Settings not found in database!");
}

} // namespace
