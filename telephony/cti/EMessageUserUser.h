// EMessageUserUser: a user-to-user message as GETNEXTUSERMESSAGE fills and SENDUSERMESSAGE sends it.
#pragma once

#include "telephony/net/EUnknown.h"

#include <cstdint>
#include <string>

// Texts are in the system code page; the message text holds at most 511 characters,
// the others at most 99. Options at their creation values are not sent.
class EMessageUserUser : public EUnknown {
public:
    EMessageUserUser();

    std::string messageText;                    // USERMESSAGE
    std::int32_t deliveryNotificationOption = 0;  // OPTIONSDNOTIFICATION when not 0
    std::int32_t notificationOption = 0;          // OPTIONSNOTIFICATION when not 0
    std::int32_t messageClassOption = -1;         // OPTIONSMESSAGECLASS when not -1
    double validityPeriodOption = -1.0;           // OPTIONSVALIDPERIOD when not -1.0
    double deliveryDateOption = -1.0;             // OPTIONSDELIVERYDATE when not -1.0
    std::int16_t deliveryTypeOption = -1;         // OPTIONSDELIVERYTYPE when not negative
    std::string userTo;                           // USERTO / USERNAMETO
    std::string phoneTo;                          // PHONETO
    std::int32_t messageId = 0;                   // MESSAGEID
    double dateSent;                              // DATESENT; the local time at creation
    std::string nameFrom;                         // NAMEFROM
    std::string phoneFrom;                        // PHONEFROM
    std::string userNameFrom;                     // USERNAMEFROM
    std::string nameTo;                           // NAMETO
    std::int32_t messageType = 0;                 // MSGTYPE
};
