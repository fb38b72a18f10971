// frmConfigPassword: the master unlock window, and frmConfigPasswordRoot, which asks once for the MySQL root password.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class frmConfigPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmConfigPassword(QWidget *owner = nullptr);

    QLineEdit *txtUnlockpwd = nullptr;
    QPushButton *cmdUnlock = nullptr;
    // Filled by the root-password window; empty when this window loads.
    QString RootPW;

    // The unlock: master logon, schema upgrade, configuration menus.
    void cmdUnlock_Click();
};

class frmConfigPasswordRoot : public QDialog {
    Q_OBJECT
public:
    explicit frmConfigPasswordRoot(frmConfigPassword *owner);

    QLineEdit *txtRootPW = nullptr;
    QPushButton *cmdOK = nullptr;

    void cmdOK_Click();

private:
    frmConfigPassword *owner_;
};
