// frmChangePassword: sets a new master password, typed twice.
#include "desk/core/frmChangePassword.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "desk/core/PasswordChange.h"
#include "desk/core/Twips.h"
#include "desk/core/frmSubtitle.h"
#include "platform/gui/CloseBoxOnly.h"
#include "platform/gui/MessageBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Places every control in twips through TwipsRect, then fits the dialog on screen at its twips
// size.
frmChangePassword::frmChangePassword(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    AskForCloseBoxOnly(*this);
    setWindowTitle(QStringLiteral("Ardena II - Change Password"));
    auto *frame = new QGroupBox(QStringLiteral("change password"), this);
    frame->setGeometry(TwipsRect(120, 60, 4095, 1695));
    auto *first = new QLabel(QStringLiteral("new password"), frame);
    first->setGeometry(TwipsRect(120, 360, 1500, 255));
    auto *second = new QLabel(QStringLiteral("repeat new pwd"), frame);
    second->setGeometry(TwipsRect(120, 780, 1500, 255));
    txtNewpwd1 = new QLineEdit(frame);
    txtNewpwd2 = new QLineEdit(frame);
    txtNewpwd1->setObjectName(QStringLiteral("txtNewpwd1"));
    txtNewpwd2->setObjectName(QStringLiteral("txtNewpwd2"));
    txtNewpwd1->setGeometry(TwipsRect(1680, 300, 2295, 345));
    txtNewpwd2->setGeometry(TwipsRect(1680, 720, 2295, 345));
    // Both boxes hide what is typed, so the second entry is the only check against a typing slip.
    for (QLineEdit *box : {txtNewpwd1, txtNewpwd2})
        box->setEchoMode(QLineEdit::Password);
    cmdChangepwd = new QPushButton(QStringLiteral("change password"), frame);
    cmdChangepwd->setObjectName(QStringLiteral("cmdChangepwd"));
    cmdChangepwd->setGeometry(TwipsRect(1680, 1185, 2295, 375));
    // As the default button, it is the one Return triggers from either box.
    cmdChangepwd->setDefault(true);
    connect(cmdChangepwd, &QPushButton::clicked, this, &frmChangePassword::cmdChangepwd_Click);
    FitDialogOnScreen(this, QSize(Px(4335), Px(1935)));
    ReturnPressesButton(this);
}

// Both entries go to PasswordChange::Change, which compares them and applies the change. reason
// receives the explanation that is shown for the Refused and Unknown results.
void frmChangePassword::cmdChangepwd_Click()
{
    QString reason;
    const PasswordChange::Result result = PasswordChange::Change(txtNewpwd1->text(), txtNewpwd2->text(), &reason);
    // The boxes are cleared before any message, whatever the result, so each new attempt needs
    // both entries typed again.
    txtNewpwd1->clear();
    txtNewpwd2->clear();
    switch (result) {
    // Each failure returns with the dialog still open. Only Changed reaches the subtitle and
    // closes the window.
    case PasswordChange::Result::Mismatch:
        MessageBox::show(this, QString(), QStringLiteral("New password does not match with confirmation!"));
        return;
    case PasswordChange::Result::Empty:
        MessageBox::show(this, QString(),
                         QStringLiteral("The master password must not be empty! The old password is still valid."));
        return;
    case PasswordChange::Result::Refused:
        // The server kept the old password: say so instead of closing as if done.
        MessageBox::show(this, QString(), QStringLiteral("The password could not be changed!\r\n") + reason);
        return;
    case PasswordChange::Result::Unknown:
        MessageBox::show(this, QString(),
                         QStringLiteral("The database server did not confirm the change: the new password may or may "
                                        "not be in force.\r\n")
                             + reason);
        return;
    case PasswordChange::Result::Changed:
        break;
    }
    ShowSubtitle(QStringLiteral("Password has been changed!"), 3, 28);
    close();
}
