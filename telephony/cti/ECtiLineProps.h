// ECtiLineProps: the record of the line notifications.
#pragma once

#include <cstdint>
#include <string>

class ETagMessage;

// Carried by LNLINECREATE, LNLINEREMOVE, LNLINEPROPSCHANGED and LNLINESTATECHANGED.
class ECtiLineProps {
public:
    virtual ~ECtiLineProps() = default;

    void Read(ETagMessage &event);

    std::int32_t lineId = 0;             // LINEID
    std::int32_t userOnlineState = 0;    // USERONLINESTATE
    std::int32_t lineOutOfService = 0;   // LINEOUTOFSERVICE
    std::int32_t accessRights = 0;       // ACCESSRIGHTS
    std::string lineUserName;            // LINEUSERNAME, at most 99
    std::string lineName;                // LINENAME, at most 99
    std::string linePhoneNumber;         // LINEPHONENUMBER, at most 99
    std::int32_t fwdPbxState = 0;        // FWDPBXSTATE
    std::string fwdPbxNumber;            // FWDPBXNUMBER, at most 99
    std::string locationId;              // LOCATIONID, at most 99
};
