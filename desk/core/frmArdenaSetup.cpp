// frmArdena, first-run set-up: shows the set-up window and waits for it while the start-up pauses.
#include "desk/core/frmArdena.h"

#include "desk/core/frmInit.h"
#include "desk/core/modDeklaration.h"

#include <QCoreApplication>

QString frmArdena::RunSetup()
{
    frmInit init;
    init.show();
    while (init.isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return sqlServerHost;
}
