// RemoteContact: 38 read-only texts.
#include "telephony/com/CRemoteContact.h"

namespace pylonex {
namespace {

enum ContactField {
#define PYLONEX_FIELD_INDEX(name) kField##name,
    PYLONEX_CONTACT_FIELDS(PYLONEX_FIELD_INDEX)
#undef PYLONEX_FIELD_INDEX
};

std::array<com::DispMember, 38> makeTable()
{
    std::array<com::DispMember, 38> t{{
#define PYLONEX_FIELD_ROW(name) com::dispMember<&IRemoteContact::get_##name>(u## #name, 0, DISPATCH_PROPERTYGET),
        PYLONEX_CONTACT_FIELDS(PYLONEX_FIELD_ROW)
#undef PYLONEX_FIELD_ROW
    }};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i].id = DISPID(i + 1);
    return t;
}

const std::array<com::DispMember, 38> kMembers = makeTable();
const com::DispTable kTable{&IID_IRemoteContact, kMembers.data(), kMembers.size()};

} // namespace

const com::DispTable &CRemoteContact::table() const { return kTable; }

HRESULT CRemoteContact::get(int index, BSTR *value)
{
    if (value)
        *value = com::bstrFromQString(fields_[std::size_t(index)]);
    return S_OK;
}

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
