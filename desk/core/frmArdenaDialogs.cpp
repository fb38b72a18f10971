// frmArdena's dialogs and the always-on-top switch: a dialog takes the window out of the topmost band first.
#include "desk/core/frmArdena.h"

#include "desk/core/DialogRegistry.h"
#include "desk/core/frmAbout.h"
#include "desk/core/frmChangePassword.h"
#include "desk/core/frmConfigPassword.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>

#include <map>

namespace {

std::map<QString, frmArdena::DialogFactory> &dialogFactories()
{
    static std::map<QString, frmArdena::DialogFactory> factories;
    return factories;
}

} // namespace

void frmArdena::chkOnTop_Click()
{
    const bool onTop = chkOnTop->isChecked();
    if (onTop == bool(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    const bool wasVisible = isVisible();
    const QRect place = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible) {
        setGeometry(place);
        show();
    }
}

void frmArdena::mnuOnTop_Click()
{
    // The action toggled its own mark before this runs.
    chkOnTop->setChecked(mnuOnTop->isChecked());
    chkOnTop_Click();
}

void frmArdena::ApplyOnTop()
{
    // Without controls there is no box to read; it starts ticked.
    if (!chkOnTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        return;
    }
    chkOnTop_Click();
}

void frmArdena::RegisterDialog(const QString &formName, DialogFactory factory)
{
    dialogFactories()[formName] = std::move(factory);
}

// The core's own dialogs; the configuration and the reports register theirs
// from their own files.
static const RegisteredDialog aboutDialog(QStringLiteral("frmAbout"), [](QWidget *owner) { return new frmAbout(owner); });
static const RegisteredDialog unlockDialog(QStringLiteral("frmConfigPassword"),
                                           [](QWidget *owner) { return new frmConfigPassword(owner); });
static const RegisteredDialog passwordDialog(QStringLiteral("frmChangePassword"),
                                             [](QWidget *owner) { return new frmChangePassword(owner); });

void frmArdena::ShowDialog(QDialog *dialog)
{
    chkOnTop->setChecked(false);
    chkOnTop_Click();
    dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->exec();
}

void frmArdena::openDialog(const QString &formName, const std::function<void()> &afterwards)
{
    auto factory = dialogFactories().find(formName);
    if (factory == dialogFactories().end())
        return; // that dialog is not part of this build yet
    std::unique_ptr<QDialog> dialog(factory->second(this));
    if (!dialog)
        return;
    ShowDialog(dialog.get());
    if (afterwards)
        afterwards();
}
