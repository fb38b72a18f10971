// ECtiUserProps: the record of the user notification.
#pragma once

#include <cstdint>

class ETagMessage;

// Carried by UNUSERPROPSCHANGED.
class ECtiUserProps {
public:
    virtual ~ECtiUserProps() = default;

    void Read(ETagMessage &event);

    std::int32_t userRights = 0;    // USERRIGHTS
    std::int32_t userFeatures = 0;  // USERFEATURES
};
