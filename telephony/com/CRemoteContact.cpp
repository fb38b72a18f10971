// RemoteContact: 38 read-only texts.
#include "telephony/com/CRemoteContact.h"

namespace pylonex {
namespace {

// One enumerator per contact property, in list order, so kFieldCurrentNumberSC is 0 and
// kFieldCustom9 is 37, matching the 38 slots of fields_.
enum ContactField {
#define PYLONEX_FIELD_INDEX(name) kField##name,
    PYLONEX_CONTACT_FIELDS(PYLONEX_FIELD_INDEX)
#undef PYLONEX_FIELD_INDEX
};

} // namespace

// Never fails; a null pointer is ignored.
HRESULT CRemoteContact::get(int index, BSTR *value)
{
    if (value)
        *value = com::bstrFromQString(fields_[std::size_t(index)]);
    return S_OK;
}

// Each generated getter passes its own field's index to get.
#define PYLONEX_GETTER_BODY(name) \
    HRESULT CRemoteContact::get_##name(BSTR *value) { return get(kField##name, value); }
PYLONEX_CONTACT_FIELDS(PYLONEX_GETTER_BODY)
#undef PYLONEX_GETTER_BODY

void CRemoteContact::fill(const CallEvent &event)
{
    fields_ = event.contact;
    currentNumberFound_ = event.currentNumberFound;
    hasName_ = event.hasName;
}

} // namespace pylonex
