// frmArdena's caller record when the call window closes without sending.
#include "desk/core/frmArdena.h"

#include "desk/core/SendMessage.h"

#include <QLineEdit>

void frmArdena::UpdateCallerData()
{
    // Only the caller boxes count here; a send records the caller itself.
    SendInputs in;
    in.call.callerCompany = txtCallcomp->text();
    in.call.callerPerson = txtCallperson->text();
    in.call.callerCity = txtCallcity->text();
    in.param2 = Param2;
    in.callerNrExists = Callernrexists;
    if (CallerAsReadNr == Param2)
        in.callerAsRead = CallerAsRead;
    sendLogic().UpdateCallerData(in);
}
