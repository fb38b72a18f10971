// ECtiAbsentState: the absence record of NEWABSENTSTATE, reference-counted and cloneable.
#pragma once

#include "telephony/net/EUnknown.h"

#include <cstdint>
#include <string>

class ETagMessage;

class ECloneable {
public:
    virtual ~ECloneable() = default;
    // A new copy holding one reference.
    virtual ECloneable *Clone() = 0;
};

class ECtiAbsentState : public EUnknown, public ECloneable {
public:
    ECloneable *Clone() override;

    // Reads USERNAME, DATEFROM, DATETO, ABSENTSTATE, MESSAGE, REASON, COLOR.
    void Read(ETagMessage &event);

    std::string message;          // MESSAGE, at most 511
    double dateFrom = 0.0;        // DATEFROM
    double dateTo = 0.0;          // DATETO
    std::int32_t absentState = 0; // ABSENTSTATE
    std::string userName;         // USERNAME, at most 99
    std::string reason;           // REASON, at most 127
    std::int32_t color = 0;       // COLOR
};
