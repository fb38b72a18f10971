// frmConfigPassword: the master unlock window, and frmConfigPasswordRoot, which asks once for the MySQL root password.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmConfigPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmConfigPassword(QWidget *owner = nullptr);

    QLineEdit *txtUnlockpwd = nullptr;
    QPushButton *cmdUnlock = nullptr;
    // "Another desk is updating the database...", shown while the unlock
    // waits for another desk's upgrade.
    QLabel *lblWaiting = nullptr;
    // Filled by the root-password window; empty when this window loads.
    QString RootPW;

    // The unlock: master logon, schema upgrade, configuration menus.
    void cmdUnlock_Click();

protected:
    // While an unlock runs (events keep flowing while it waits for another
    // desk), the window neither closes nor starts a second one.
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // True when the window is to close afterwards.
    bool runUnlock();
    bool running_ = false;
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
