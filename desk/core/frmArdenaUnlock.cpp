// frmArdena, master unlock: what the call window changes once the master password has been proved.
#include "desk/core/frmArdena.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

void frmArdena::UnlockConfiguration()
{
    for (QAction *menu : {mnuMSNConfiguration, mnuCustomerConfiguration, mnuMSNBlacklist,
                          mnuMessageDesigner->menuAction(), mnuLanguages, mnuSMTPSettings, mnuOtherSettings,
                          mnuChangePassword})
        menu->setEnabled(true);
    mnuMessageDesigner->setEnabled(true);
    mnuUnlock->setEnabled(false);
    if (!stbPanels.empty()) // the ringing window has no status bar
        stbPanels[0]->setText(QStringLiteral("Logged in as: [MASTER]"));
}
