// DialogRegistry: lets a dialog's own file make it known to the call window's menus.
#pragma once

#include "desk/core/frmArdena.h"

#include <QDialog>
#include <QWidget>

// Declared at namespace scope in a dialog's .cpp:
//   static const RegisteredDialog registered(QStringLiteral("frmJournal"),
//       [](QWidget *owner) { return new frmJournal(owner); });
// The call desk links the dialog libraries of the configuration and the
// reports whole, so every such object runs; the core's own dialogs are
// registered in frmArdena.cpp, which is always linked.
struct RegisteredDialog {
    RegisteredDialog(const QString &formName, frmArdena::DialogFactory factory)
    {
        frmArdena::RegisterDialog(formName, std::move(factory));
    }
};
