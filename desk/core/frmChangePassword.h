// frmChangePassword: sets a new master password, typed twice.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class frmChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit frmChangePassword(QWidget *owner = nullptr);

    QLineEdit *txtNewpwd1 = nullptr;
    QLineEdit *txtNewpwd2 = nullptr;
    QPushButton *cmdChangepwd = nullptr;

    void cmdChangepwd_Click();
};
