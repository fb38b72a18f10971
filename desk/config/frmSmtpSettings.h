// frmSmtpSettings: the dialog of the SMTP server, its log-on, the blind copy, the sender and the character set.
#pragma once

#include "desk/config/SmtpSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSmtpSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmSmtpSettings(QWidget *parent = nullptr);

    QLineEdit *txtSMTPServer = nullptr;
    QCheckBox *chkSMTPAuthentification = nullptr;
    QLabel *lblSMTPAuthUser = nullptr;
    QLineEdit *txtSMTPAuthUser = nullptr;
    QLabel *lblSMTPAuthPass = nullptr;
    QLineEdit *txtSMTPAuthPass = nullptr; // shows "*" for each character
    QLineEdit *txtMailCopy = nullptr;
    QLineEdit *txtMailSender = nullptr;
    QLineEdit *txtMailSenderName = nullptr;
    QComboBox *cmbMailCharSet = nullptr;
    QPushButton *cmdCharSetHelp = nullptr;
    QPushButton *cmdSaveSettings = nullptr;

    void chkSMTPAuthentification_Click();
    void cmdCharSetHelp_Click();
    void cmdSaveSettings_Click();

private:
    void Form_Load();
    SmtpSettings boxes() const; // what the boxes hold

    SmtpSettings m_shown; // the boxes right after loading
    RowTexts m_loaded;    // the row as loaded
};
