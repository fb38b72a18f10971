// ECtiCallInfo: the call information record of the CN events, with the remote contact.
#pragma once

#include "telephony/cti/ERemoteContactData.h"

#include <cstdint>
#include <string>

class ETagMessage;

class ECtiCallInfo {
public:
    virtual ~ECtiCallInfo() = default;

    // Fills the record from a CN event's fields; texts are cut as the record holds them.
    void ReadCallInfo(ETagMessage &event);

    std::int32_t outbound = 0;          // OUTBOUND: 1 when nonzero
    std::int32_t callId = 0;            // CALLID
    std::string callStates;             // CALLSTATES, at most 19
    std::int32_t callState = 0;         // CALLSTATE
    std::int32_t callFeatures = 0;      // CALLFEATURES
    std::int32_t lineId = 0;            // LINEID
    std::string lineNumber;             // LINENR, at most 41
    std::string userDisplayName;        // UDISPLAYNAME, at most 99
    std::string userEMail;              // UEMAIL, at most 99
    std::string userName;               // UUSERNAME, at most 99
    std::string userPhoneNumber;        // UPHONENUMBER, at most 99
    std::string userPhoneSecondary;     // UPHONESECONDARY, at most 99
    std::string localNumber;            // LOCALNR, at most 41
    std::string redirectingNumber;      // REDIRECTINGNR, at most 41
    std::int32_t callUnanswered = 0;    // CALLUNANSWERED
    ERemoteContactData remoteContact;   // REMOTECONTACT
};
