// frmHeaderFooter: the editor of the mail header and footer that the templates take in.
#pragma once

#include "desk/config/HeaderFooter.h"

#include <QDialog>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class frmHeaderFooter : public QDialog {
    Q_OBJECT
public:
    explicit frmHeaderFooter(QWidget *owner = nullptr);

    QGroupBox *fraMailHeader = nullptr;
    QGroupBox *fraMailFooter = nullptr;
    QPlainTextEdit *txtMailHeader = nullptr;
    QPlainTextEdit *txtMailFooter = nullptr;
    QPushButton *cmdMsgCommonSave = nullptr;

    void Form_Load();
    void cmdMsgCommonSave_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    MailHeaderFooter boxes() const; // as stored

    MailHeaderFooter m_shown; // the boxes right after loading
    RowTexts m_loaded;        // the row as loaded
};
