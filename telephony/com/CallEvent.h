// One call notification as the event bridge hands it to the COM objects.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class ECtiCallInfo;

struct CallEvent {
    std::int32_t lineId = 0;
    std::int32_t callId = 0;
    bool outbound = false;
    std::int32_t features = 0;
    QString localNumber;
    QString redirectingNumber;
    // The remote contact: the 38 properties in IRemoteContact order, the
    // current-number-found text and whether the record has a name.
    std::array<QString, 38> contact;
    QString currentNumberFound;
    bool hasName = false;
};

// The fields of a CN notification's record, texts widened through the ANSI code page.
CallEvent callEventOf(const ECtiCallInfo &info);
