// frmMsnBlacklist: the dialog that lists, adds and removes the blacklisted MSNs.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// Each handler updates the database first and changes the list only after that call has succeeded.
class frmMsnBlacklist : public QDialog {
    Q_OBJECT
public:
    explicit frmMsnBlacklist(QWidget *parent = nullptr);

    QListWidget *lstMSNBlacklist = nullptr;
    QLineEdit *txtAddMSNtoBlacklist = nullptr;
    QPushButton *cmdAddMSNtoBlacklist = nullptr;
    QPushButton *cmdRemoveMSNfromBlacklist = nullptr;

    // Public so they can be called directly as well as through the button signals.
    void cmdAddMSNtoBlacklist_Click();
    void cmdRemoveMSNfromBlacklist_Click();

private:
    void Form_Load();
    // The texts of lstMSNBlacklist's entries in row order.
    QStringList listed() const;
};
