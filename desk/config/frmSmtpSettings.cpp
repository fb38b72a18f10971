// frmSmtpSettings: the dialog of the SMTP server, its log-on, the blind copy, the sender and the character set.
#include "desk/config/frmSmtpSettings.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "desk/config/CodePageText.h"
#include "desk/config/SmtpSettings.h"
#include "desk/config/frmConfigShared.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/Twips.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Pairs the name "frmSmtpSettings" with a factory that builds this dialog for a given owner
// widget.
static const RegisteredDialog registered(QStringLiteral("frmSmtpSettings"),
                                         [](QWidget *owner) { return new frmSmtpSettings(owner); });

namespace {

// Both widths become setMaxLength limits on the boxes, so typing stops at the column widths.
constexpr int textWidth = 255;   // the text columns of settings
constexpr int charSetWidth = 50; // MailCharSet
// Layout in twips. Rows are 420 apart from a top of 120, so row 7 starts at 120 + 7 * 420 = 3060.
constexpr int labelLeft = 120, labelWidth = 2175, fieldLeft = 2400, fieldWidth = 3855, rowHeight = 420;

// Example: fieldRect(2) gives left 2400, top 960, width 3855 and height 315.
QRect fieldRect(int row, int width = fieldWidth) { return TwipsRect(fieldLeft, 120 + row * rowHeight, width, 315); }

} // namespace

frmSmtpSettings::frmSmtpSettings(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmSmtpSettings"));
    setWindowTitle(QStringLiteral("Ardena II - SMTP settings"));
    AskForCloseBoxOnly(*this);

    // Each label is right-aligned against the field of the same row.
    auto label = [this](const char *caption, int row) {
        auto *l = new QLabel(QLatin1String(caption), this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(TwipsRect(labelLeft, 120 + row * rowHeight, labelWidth, 315));
        return l;
    };
    auto box = [this](const char *name, int row, int maxLength) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(fieldRect(row));
        b->setMaxLength(maxLength);
        return b;
    };
    label("SMTP server", 0);
    txtSMTPServer = box("txtSMTPServer", 0, textWidth);
    chkSMTPAuthentification = new QCheckBox(QStringLiteral("SMTP server needs authentification"), this);
    chkSMTPAuthentification->setObjectName(QStringLiteral("chkSMTPAuthentification"));
    chkSMTPAuthentification->setGeometry(fieldRect(1));
    lblSMTPAuthUser = label("username", 2);
    lblSMTPAuthUser->setObjectName(QStringLiteral("lblSMTPAuthUser"));
    txtSMTPAuthUser = box("txtSMTPAuthUser", 2, textWidth);
    lblSMTPAuthPass = label("password", 3);
    lblSMTPAuthPass->setObjectName(QStringLiteral("lblSMTPAuthPass"));
    txtSMTPAuthPass = box("txtSMTPAuthPass", 3, textWidth);
    txtSMTPAuthPass->setEchoMode(QLineEdit::Password);
    label("email copy", 4);
    txtMailCopy = box("txtMailCopy", 4, textWidth);
    label("email sender address", 5);
    txtMailSender = box("txtMailSender", 5, textWidth);
    label("email sender name", 6);
    txtMailSenderName = box("txtMailSenderName", 6, textWidth);
    label("character set", 7);
    cmbMailCharSet = new QComboBox(this);
    cmbMailCharSet->setObjectName(QStringLiteral("cmbMailCharSet"));
    // The combo is editable, so a character set outside the list can be typed. NoInsert keeps
    // typed names out of the list.
    cmbMailCharSet->setEditable(true);
    cmbMailCharSet->setInsertPolicy(QComboBox::NoInsert);
    cmbMailCharSet->addItems(MailCharSets());
    cmbMailCharSet->lineEdit()->setMaxLength(charSetWidth);
    // The combo is 420 twips narrower and ends at 5835. The "?" button starts at 5880 and ends at
    // 6255, the same right edge as the fields.
    cmbMailCharSet->setGeometry(fieldRect(7, fieldWidth - 420));
    cmdCharSetHelp = new QPushButton(QStringLiteral("?"), this);
    cmdCharSetHelp->setObjectName(QStringLiteral("cmdCharSetHelp"));
    cmdCharSetHelp->setGeometry(TwipsRect(fieldLeft + fieldWidth - 375, 120 + 7 * rowHeight, 375, 315));
    cmdSaveSettings = new QPushButton(QStringLiteral("save settings"), this);
    cmdSaveSettings->setObjectName(QStringLiteral("cmdSaveSettings"));
    cmdSaveSettings->setGeometry(TwipsRect(4680, 3720, 1575, 435));

    // toggled fires on every change of the check, whether from the user or from setChecked in
    // Form_Load.
    connect(chkSMTPAuthentification, &QCheckBox::toggled, this, [this] { chkSMTPAuthentification_Click(); });
    connect(cmdCharSetHelp, &QPushButton::clicked, this, [this] { cmdCharSetHelp_Click(); });
    connect(cmdSaveSettings, &QPushButton::clicked, this, [this] { cmdSaveSettings_Click(); });

    FitDialogOnScreen(this, QSize(Px(6495), Px(4335)));
    ReturnPressesButton(this);
    Form_Load();
}

void frmSmtpSettings::Form_Load()
{
    try {
        // m_loaded receives the row as loaded, for the later save to compare with.
        const SmtpSettings s = LoadSmtpSettings(dbConnection, &m_loaded);
        txtSMTPServer->setText(s.smtpServer);
        chkSMTPAuthentification->setChecked(s.authentification);
        txtSMTPAuthUser->setText(s.authUser);
        txtSMTPAuthPass->setText(s.authPass);
        txtMailCopy->setText(s.mailCopy);
        txtMailSenderName->setText(s.mailSenderName);
        txtMailSender->setText(s.mailSender);
        cmbMailCharSet->setEditText(s.mailCharSet);
    } catch (...) {
        // After a reported error, the enabling and the snapshot below still run on whatever the
        // boxes hold.
        ReportDatabaseError(this);
    }
    // Called explicitly because toggled fires only on a change. If an unchecked box is loaded as
    // unchecked, nothing emits, and the log-on boxes would keep their initial enabled state.
    chkSMTPAuthentification_Click();
    // Taken after the boxes are filled, so m_shown matches exactly what the user first saw.
    m_shown = boxes();
}

SmtpSettings frmSmtpSettings::boxes() const
{
    SmtpSettings s;
    s.smtpServer = txtSMTPServer->text();
    s.authentification = chkSMTPAuthentification->isChecked();
    s.authUser = txtSMTPAuthUser->text();
    s.authPass = txtSMTPAuthPass->text();
    s.mailCopy = txtMailCopy->text();
    s.mailSenderName = txtMailSenderName->text();
    s.mailSender = txtMailSender->text();
    // For the editable combo, currentText is the typed text, which may not be one of the listed
    // sets.
    s.mailCharSet = cmbMailCharSet->currentText();
    return s;
}

void frmSmtpSettings::chkSMTPAuthentification_Click()
{
    // Disabling leaves the user name and password texts in their boxes.
    const bool on = chkSMTPAuthentification->isChecked();
    for (QWidget *control : {static_cast<QWidget *>(lblSMTPAuthUser), static_cast<QWidget *>(txtSMTPAuthUser),
                             static_cast<QWidget *>(lblSMTPAuthPass), static_cast<QWidget *>(txtSMTPAuthPass)})
        control->setEnabled(on);
}

void frmSmtpSettings::cmdCharSetHelp_Click()
{
    MessageBox::show(this, QStringLiteral("Ardena II"), MailCharSetHelp());
}

void frmSmtpSettings::cmdSaveSettings_Click()
{
    const SmtpSettings s = boxes();
    // User and password are stored only with authentification.
    const QString user = s.authentification ? s.authUser : QString();
    // The password is left out of this list and is checked on its own below.
    if (!TextsFitDatabase(this, {s.smtpServer, user, s.mailCopy, s.mailSenderName, s.mailSender, s.mailCharSet}))
        return;
    // A box naming the password's characters would show part of the secret.
    if (s.authentification && !CharactersOutsideCodePage({s.authPass}).isEmpty()) {
        MessageBox::show(this, QStringLiteral("Ardena II"),
                         QStringLiteral("The password holds characters the database cannot store."));
        return;
    }
    // SmtpMultiLineBox names the first offending box, or returns empty when every box is one clean
    // line.
    if (const QString box = SmtpMultiLineBox(s); !box.isEmpty()) {
        MessageBox::show(this, QStringLiteral("Ardena II"),
                         QStringLiteral("The \"") + box
                             + QStringLiteral("\" must be one line, without line breaks or control characters."));
        return;
    }
    // The lambda captures s, m_shown and m_loaded by reference and passes on the overwrite flag it
    // is called with.
    SaveSettingsAndClose(this, QStringLiteral("SMTP settings"), [&](bool overwrite) {
        return SaveSmtpSettings(dbConnection, m_shown, s, m_loaded, overwrite);
    });
}
