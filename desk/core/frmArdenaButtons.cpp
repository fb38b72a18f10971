// frmArdena, extended buttons: a press runs the button's action of the shown client.
#include "desk/core/frmArdena.h"

#include "desk/core/RunButtonAction.h"
#include "desk/core/StartupErrors.h"
#include "desk/core/modDeklaration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>

void frmArdena::wireButtons()
{
    for (int i = 0; i < int(cmdExtbutton.size()); ++i)
        connect(cmdExtbutton[i], &QPushButton::clicked, this, [this, i] { cmdExtbutton_Click(i); });
}

void frmArdena::cmdExtbutton_Click(int index)
{
    const int client = cmbCompname->currentIndex();
    if (client < 0 || client >= int(clientMSN.size()))
        return;
    // What the button opens must come up above the call window.
    chkOnTop->setChecked(false);
    chkOnTop_Click();
    // Busy while the action runs (a call may take a while): the window goes on, the button cannot be pressed again.
    const QPointer<QPushButton> pressed = cmdExtbutton[index];
    pressed->setEnabled(false);
    // Its own copy: the client list may change while the action waits (the MSN configuration opened meanwhile).
    const QString msn = clientMSN[client];
    try {
        RunExtendedButton(msn, index,
                          [this](const QString &title, const QString &text) { ShowMessage(title, text); });
    } catch (...) {
        ReportError(*this, std::current_exception());
    }
    // Another client shown meanwhile has set its own buttons.
    if (pressed && cmbCompname->currentIndex() == client)
        pressed->setEnabled(true);
}
