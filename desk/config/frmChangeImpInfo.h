// frmChangeImpInfo: the small editor of the selected client's important information.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// Caps a multi-line box at a column's width as the column stores the text,
// each line break as CR LF (two characters).
void CapStoredLength(QPlainTextEdit *box, int maxChars);

class frmChangeImpInfo : public QDialog {
    Q_OBJECT
public:
    // msn: the client selected in the call window.
    explicit frmChangeImpInfo(const QString &msn, QWidget *parent = nullptr);

    QPlainTextEdit *txtImpInfo = nullptr;
    QPushButton *cmdSave = nullptr;

    void cmdSave_Click();

private:
    void Form_Load();
    QString boxText() const; // as stored

    QString m_msn;
    QString m_loaded; // the stored text as loaded, to see another desk's change at saving
    QString m_shown;  // the box's text right after loading, as a save would store it
};
