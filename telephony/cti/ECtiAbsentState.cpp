// ECtiAbsentState: reading the record and copying it.
#include "telephony/cti/ECtiAbsentState.h"

#include "telephony/cti/ETagMessage.h"

// Only the seven data fields are copied, by assignment. The EUnknown part of the copy is its own,
// freshly constructed, not the source's.
ECloneable *ECtiAbsentState::Clone()
{
    auto *copy = new ECtiAbsentState;
    copy->message = message;
    copy->dateFrom = dateFrom;
    copy->dateTo = dateTo;
    copy->absentState = absentState;
    copy->userName = userName;
    copy->reason = reason;
    copy->color = color;
    return copy;
}

// Every field is overwritten, so a reused record keeps nothing of an earlier event. The text
// limits 99, 511 and 127 are the maxima the header lists for these fields.
void ECtiAbsentState::Read(ETagMessage &event)
{
    userName = event.GetTextField("USERNAME", 99);
    dateFrom = event.GetDateField("DATEFROM");
    dateTo = event.GetDateField("DATETO");
    absentState = event.GetNumberField("ABSENTSTATE", 0);
    message = event.GetTextField("MESSAGE", 511);
    reason = event.GetTextField("REASON", 127);
    color = event.GetNumberField("COLOR", 0);
}
