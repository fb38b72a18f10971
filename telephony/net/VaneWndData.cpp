// VaneWndData: the copy of a queued line and its reference to the framing.
#include "telephony/net/VaneWndData.h"

#include <cstring>

#include "telephony/net/VaneFraming.h"
#include "telephony/net/VaneHeldBytes.h"

// Copies a line with two trailing NUL bytes, charges its cost to the meter while it lives and
// holds a framing reference; a connection change is an empty line plus its kind and serial. The
// destructor undoes both, skipping the release after Disown.
VaneWndData::VaneWndData(VaneFraming* owner, const char* line, uint32_t size, std::shared_ptr<VaneHeldBytes> held)
    : framing(owner), text(new char[size + 2]), length(size), meter(std::move(held))
{
    if (meter)
        meter->Charge(int64_t(Cost(length)));
    AddRef(framing);
    std::memcpy(text.get(), line, size);
    text[size] = 0;
    text[size + 1] = 0;
}

VaneWndData::VaneWndData(VaneFraming* owner, int kind, uint64_t ended)
    : VaneWndData(owner, "", 0)
{
    change = kind;
    connection = ended;
}

VaneWndData::~VaneWndData()
{
    if (meter)
        meter->Discharge(int64_t(Cost(length)));
    if (framing)
        Release(framing);
}
