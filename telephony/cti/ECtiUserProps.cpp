// ECtiUserProps: read field by field in record order.
#include "telephony/cti/ECtiUserProps.h"

#include "telephony/cti/ETagMessage.h"

void ECtiUserProps::Read(ETagMessage &event)
{
    userRights = event.GetNumberField("USERRIGHTS", 0);
    userFeatures = event.GetNumberField("USERFEATURES", 0);
}
