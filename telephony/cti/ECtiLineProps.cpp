// ECtiLineProps: read field by field in record order.
#include "telephony/cti/ECtiLineProps.h"

#include "telephony/cti/ETagMessage.h"

// Every field is overwritten, with 0 passed as each number's fallback and 99 as each text's limit,
// so one record can be reused across the line notifications.
void ECtiLineProps::Read(ETagMessage &event)
{
    lineId = event.GetNumberField("LINEID", 0);
    userOnlineState = event.GetNumberField("USERONLINESTATE", 0);
    lineOutOfService = event.GetNumberField("LINEOUTOFSERVICE", 0);
    accessRights = event.GetNumberField("ACCESSRIGHTS", 0);
    lineUserName = event.GetTextField("LINEUSERNAME", 99);
    lineName = event.GetTextField("LINENAME", 99);
    linePhoneNumber = event.GetTextField("LINEPHONENUMBER", 99);
    fwdPbxState = event.GetNumberField("FWDPBXSTATE", 0);
    fwdPbxNumber = event.GetTextField("FWDPBXNUMBER", 99);
    locationId = event.GetTextField("LOCATIONID", 99);
}
