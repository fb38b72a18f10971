// frmArdena's "Save for later use": stores the message without sending it.
#include "desk/core/frmArdena.h"

#include "common/db/Error.h"
#include "desk/core/SendMessage.h"

#include <QLineEdit>

void frmArdena::mnuSave_Click()
{
    // Only the full call window has the message to store.
    if (!txtCallperson || SendRunning() || !MessageFitsDatabase())
        return;
    try {
        if (sendLogic().SaveContent(CurrentSendInputs()))
            ShowSubtitle(QStringLiteral("Saved message for later use"), 5, 28);
    } catch (const db::Error &e) {
        ShowMessage(QStringLiteral("Ardena II"), QStringLiteral("Database error: ") + QString::fromUtf8(e.what()));
    }
}
