// ECtiCallInfo: reading a CN event, contact first, in the order the server expects.
#include "telephony/cti/ECtiCallInfo.h"

#include "telephony/cti/ETagMessage.h"

// The contact is read first, and CompleteDisplayName then fills an empty display name. After this
// call the display name is therefore non-empty whenever the contact carried a first name, a last
// name or a company.
void ECtiCallInfo::ReadCallInfo(ETagMessage &event)
{
    remoteContact.ReadRemoteContact(event.FindField("REMOTECONTACT", true));
    remoteContact.CompleteDisplayName();
    userName = event.GetTextField("UUSERNAME", 99);
    userDisplayName = event.GetTextField("UDISPLAYNAME", 99);
    userPhoneNumber = event.GetTextField("UPHONENUMBER", 99);
    userPhoneSecondary = event.GetTextField("UPHONESECONDARY", 99);
    userEMail = event.GetTextField("UEMAIL", 99);
    // OUTBOUND is normalised to 0 or 1: a field value of 2 or -1 both store 1.
    outbound = event.GetNumberField("OUTBOUND", 0) != 0 ? 1 : 0;
    callId = event.GetNumberField("CALLID", 0);
    localNumber = event.GetTextField("LOCALNR", 41);
    redirectingNumber = event.GetTextField("REDIRECTINGNR", 41);
    lineNumber = event.GetTextField("LINENR", 41);
    lineId = event.GetNumberField("LINEID", 0);
    callState = event.GetNumberField("CALLSTATE", 0);
    // CALLSTATES is a text cut at 19, kept apart from the numeric CALLSTATE read just before it.
    callStates = event.GetTextField("CALLSTATES", 19);
    callFeatures = event.GetNumberField("CALLFEATURES", 0);
    callUnanswered = event.GetNumberField("CALLUNANSWERED", 0);
}
