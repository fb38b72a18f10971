// frmJournal: the journal of stored call notes and their deliveries, per client and month.
#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class frmArdena;

class frmJournal : public QDialog {
    Q_OBJECT
public:
    // owner: the call window, into which "open content" loads a note.
    explicit frmJournal(QWidget *owner = nullptr);

    QLabel *Label2 = nullptr;
    QComboBox *cmbMSNList = nullptr;
    QComboBox *cmbMonth = nullptr;
    QComboBox *cmbYear = nullptr;
    QTreeWidget *trvJournal = nullptr;
    QGroupBox *Frame1 = nullptr;
    QPushButton *cmdOpenContent = nullptr;
    QLabel *Label1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QPushButton *cmdViewMessage = nullptr;
    QPushButton *cmdCollapseAll = nullptr;
    QPushButton *cmdExpandAll = nullptr;

    // Rebuilds the tree for the chosen client, month and year.
    void Refresh();
    void trvJournal_NodeClick(QTreeWidgetItem *node);
    void trvJournal_DblClick();
    void cmdExpandAll_Click();
    void cmdCollapseAll_Click();
    void cmdOpenContent_Click();
    void cmdViewMessage_Click();

    // The key ("C<id>" or "O<id>") of a tree node.
    static QString NodeKey(const QTreeWidgetItem *node);

private:
    void Form_Load();
    void showError();

    QPointer<frmArdena> m_desk;
};
