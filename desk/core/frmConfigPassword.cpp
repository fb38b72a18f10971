// frmConfigPassword: the master unlock window, and frmConfigPasswordRoot, which asks once for the MySQL root password.
#include "desk/core/frmConfigPassword.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "common/db/Error.h"
#include "desk/core/MasterUnlock.h"
#include "desk/core/Twips.h"
#include "desk/core/frmArdena.h"
#include "desk/core/frmSubtitle.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/MessageBox.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixed tool window, not in the task bar; once built it is centred on its owner (FitDialogOnScreen).
void toolWindow(QDialog *window, const QString &caption)
{
    window->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window->setWindowTitle(caption);
}

// Makes a named, masked line edit at the given rectangle inside parent. Callers pass a rectangle
// already converted from twips.
QLineEdit *passwordBox(QWidget *parent, const char *name, QRect twips)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setEchoMode(QLineEdit::Password);
    box->setGeometry(twips);
    return box;
}

} // namespace

frmConfigPassword::frmConfigPassword(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmConfigPassword"));
    toolWindow(this, QStringLiteral("Ardena II - Configuration Password"));
    auto *frame = new QGroupBox(QStringLiteral("  Please enter MASTER password to unlock configuration...  "), this);
    frame->setGeometry(TwipsRect(120, 60, 4935, 1215));
    auto *label = new QLabel(QStringLiteral("Password"), frame);
    label->setGeometry(TwipsRect(240, 420, 900, 255));
    txtUnlockpwd = passwordBox(frame, "txtUnlockpwd", TwipsRect(1200, 360, 2295, 345));
    cmdUnlock = new QPushButton(QStringLiteral("unlock"), frame);
    cmdUnlock->setObjectName(QStringLiteral("cmdUnlock"));
    cmdUnlock->setGeometry(TwipsRect(3600, 345, 1155, 375));
    connect(cmdUnlock, &QPushButton::clicked, this, &frmConfigPassword::cmdUnlock_Click);
    // Enter in the password box unlocks as the button does.
    connect(txtUnlockpwd, &QLineEdit::returnPressed, this, &frmConfigPassword::cmdUnlock_Click);
    lblWaiting = new QLabel(QStringLiteral("Another desk is updating the database..."), frame);
    lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
    lblWaiting->setGeometry(TwipsRect(240, 810, 4455, 255));
    // The label stays hidden until MasterUnlock reports, through the notice set in runUnlock, that
    // it is waiting for another desk.
    lblWaiting->hide();
    FitDialogOnScreen(this, QSize(Px(5190), Px(1470)));
    ReturnPressesButton(this);
}

// running_ stops a re-entered click: while runUnlock waits, events still flow, so the button or
// Return could call this again. The button and the box are locked for the same span.
void frmConfigPassword::cmdUnlock_Click()
{
    if (running_)
        return;
    running_ = true;
    cmdUnlock->setEnabled(false);
    txtUnlockpwd->setReadOnly(true);
    const bool done = runUnlock();
    // The controls are restored before close, so the window is usable again after a failed master
    // logon.
    running_ = false;
    cmdUnlock->setEnabled(true);
    txtUnlockpwd->setReadOnly(false);
    // close goes through closeEvent, which lets it through now that running_ is false.
    if (done)
        close();
}

// Ignoring the close keeps the window, and the label and box runUnlock uses, alive while the
// unlock is still on the stack.
void frmConfigPassword::closeEvent(QCloseEvent *event)
{
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Escape arrives here. It is swallowed while running, so the dialog is not dismissed in the middle
// of an unlock.
void frmConfigPassword::reject()
{
    if (!running_)
        QDialog::reject();
}

bool frmConfigPassword::runUnlock()
{
    // The root prompt is shown only when MasterUnlock calls back for it. It runs modally and
    // returns whatever RootPW then holds, which stays unchanged when the prompt is closed without
    // OK.
    MasterUnlock unlock([this] {
        frmConfigPasswordRoot root(this);
        root.setWindowModality(Qt::ApplicationModal);
        root.exec();
        return RootPW;
    });
    unlock.SetWaitingNotice([this](bool waiting) { lblWaiting->setVisible(waiting); });
    // When the owner is not a frmArdena, the cast gives null. The menus then stay locked, though
    // the success subtitle still shows.
    auto *desk = qobject_cast<frmArdena *>(parentWidget());
    try {
        // Only a failed master logon keeps the window open, returning false and clearing the typed
        // password. A failed root logon or upgrade still closes the window, and the configuration
        // stays locked.
        switch (unlock.Run(txtUnlockpwd->text())) {
        case MasterUnlock::Result::MasterLogonFailed:
            MessageBox::show(this, QString(), QStringLiteral("login failed!"));
            txtUnlockpwd->clear();
            return false;
        case MasterUnlock::Result::RootLogonFailed:
            MessageBox::show(this, QStringLiteral("Updating database"),
                             QStringLiteral("Logon as ROOT failed. You will be logged on as USER again."));
            return true;
        case MasterUnlock::Result::UpgradeFailed:
            MessageBox::show(this, QStringLiteral("Updating database"), unlock.FailureMessage());
            return true;
        case MasterUnlock::Result::Unlocked:
            break;
        }
    } catch (const db::Error &error) {
        // The server went away in the middle: stay locked, and try to get
        // back on the shared account.
        MessageBox::show(this, QStringLiteral("Updating database"),
                         QStringLiteral("The unlock failed:\r\n") + error.description());
        try {
            // Reconnects as ardena_user on port 3306. A failure here is swallowed, and the window
            // still closes.
            dbConnection.Open(sqlServerHost, QStringLiteral("ardena_user"), MasterUnlock::UserAccountPassword(),
                              QString(), 3306);
        } catch (const db::Error &) {
            // the next database access reports the lost server
        }
        return true;
    }
    // Reached only on Unlocked. Every other result has returned already.
    if (desk)
        desk->UnlockConfiguration();
    ShowSubtitle(QStringLiteral("Login successful!"), 2, 28);
    return true;
}

// owner_ is kept so that the typed root password can be written back into the owner's RootPW.
frmConfigPasswordRoot::frmConfigPasswordRoot(frmConfigPassword *owner) : QDialog(owner), owner_(owner)
{
    setObjectName(QStringLiteral("frmConfigPasswordRoot"));
    toolWindow(this, QStringLiteral("Ardena II - Updating database"));
    auto *frame = new QGroupBox(QStringLiteral("Updating database"), this);
    frame->setGeometry(TwipsRect(120, 60, 4935, 2985));
    auto *text = new QLabel(
        QStringLiteral("Your database needs to be converted since you are running a new version of Ardena II. Please "
                       "enter your MySQL ROOT password in the field below. This process has only to be done once. All "
                       "future updates to the database will be done with the master password. Note: The ROOT "
                       "password is NOT your MASTER password! If you don't know the ROOT password, please contact "
                       "your system administrator who set up the MySQL Server."),
        frame);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(8.25);
    text->setFont(verdana);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(TwipsRect(120, 300, 4695, 1935));
    auto *label = new QLabel(QStringLiteral("ROOT password:"), frame);
    label->setGeometry(TwipsRect(120, 2400, 1300, 255));
    txtRootPW = passwordBox(frame, "txtRootPW", TwipsRect(1440, 2340, 2055, 345));
    cmdOK = new QPushButton(QStringLiteral("OK"), frame);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsRect(3600, 2325, 1155, 375));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmConfigPasswordRoot::cmdOK_Click);
    FitDialogOnScreen(this, QSize(Px(5190), Px(3240)));
    ReturnPressesButton(this);
}

void frmConfigPasswordRoot::cmdOK_Click()
{
    // Only OK writes RootPW. Closing the window any other way leaves the owner's value as it was.
    owner_->RootPW = txtRootPW->text();
    close();
}
