// From the CTI layer's call information record to the event the objects take.
#include "telephony/com/CallEvent.h"

#include "platform/com/Bstr.h"
#include "telephony/cti/ECtiCallInfo.h"

CallEvent callEventOf(const ECtiCallInfo &info)
{
    CallEvent e;
    e.lineId = info.lineId;
    e.callId = info.callId;
    e.outbound = info.outbound != 0;
    e.features = info.callFeatures;
    e.localNumber = com::qstringFromAnsi(info.localNumber);
    e.redirectingNumber = com::qstringFromAnsi(info.redirectingNumber);
    // Copied, so the display name can be completed without changing info.
    ERemoteContactData contact = info.remoteContact;
    contact.CompleteDisplayName();
    std::size_t to = 0;
    // CurrentNumberFound is lifted out and every other field is packed in order into contact,
    // whose 38 slots take them. to counts only the stored fields, so each field after the lifted
    // one lands one index below its own number.
    for (int f = 0; f < ERemoteContactData::FieldCount; ++f) {
        const auto field = ERemoteContactData::Field(f);
        if (field == ERemoteContactData::CurrentNumberFound)
            e.currentNumberFound = com::qstringFromAnsi(contact[field]);
        else
            e.contact[to++] = com::qstringFromAnsi(contact[field]);
    }
    e.hasName = contact.HasName();
    return e;
}
