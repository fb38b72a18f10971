// frmArdena's "Save for later use": stores the message without sending it.
#include "desk/core/frmArdena.h"

#include "desk/core/SendMessage.h"

#include <QLineEdit>

void frmArdena::mnuSave_Click()
{
    // Only the full call window has the message to store.
    if (!txtCallperson || SendRunning() || !MessageFitsDatabase())
        return;
    // A failure is shown by the send logic, which knows whether it may have been stored.
    if (sendLogic().SaveForLater(CurrentSendInputs()))
        ShowSubtitle(QStringLiteral("Saved message for later use"), 5, 28);
}
