// ERemoteContactData: reading the contact's tagged text and completing its display name.
#include "telephony/cti/ERemoteContactData.h"

#include "telephony/cti/ETagMessage.h"

namespace {

// kTags is indexed by Field, so its entries must stay in exactly the enum's order. A tag added to
// the enum without one here leaves a null pointer in its slot; an extra entry fails to compile.
const char *const kTags[ERemoteContactData::FieldCount] = {
    "CurrentNumberSC", "CurrentNumberFound", "DatabaseName", "EntryIDDB", "EntryIDStore",
    "EntryID", "DirectWebLink", "DisplayName", "FirstName", "LastName", "JobTitle", "Company",
    "Department", "OfficeRoomNumber", "AddressStreet", "AddressPostalCode", "AddressCity",
    "AddressState", "AddressCountry", "EMail", "WebPageURL", "PhoneBusiness", "PhoneBusiness2",
    "PhoneHome", "PhoneMobile", "PhonePager", "FaxBusiness", "FaxHome", "Notes", "Custom0",
    "Custom1", "Custom2", "Custom3", "Custom4", "Custom5", "Custom6", "Custom7", "Custom8",
    "Custom9"};

} // namespace

const char *ERemoteContactData::TagName(Field field)
{
    // Negative values and FieldCount itself give the empty text rather than reading outside kTags.
    return field >= 0 && field < FieldCount ? kTags[field] : "";
}

void ERemoteContactData::ReadRemoteContact(std::string_view taggedText)
{
    // A separate reader holds only the contact text. Each of the FieldCount fields is assigned, so
    // nothing from an earlier contact survives a second read.
    ETagMessage reader;
    reader.AppendText(taggedText);
    for (int f = 0; f < FieldCount; ++f)
        m_fields[f] = reader.FindField(kTags[f], true);
}

void ERemoteContactData::CompleteDisplayName()
{
    std::string &display = m_fields[DisplayName];
    // A display name the server sent is kept as it is.
    if (!display.empty())
        return;
    // FirstName "X" with LastName "Y" gives "X Y". LastName alone gives "Y" with no leading space.
    // With neither, Company is used.
    display = m_fields[FirstName];
    if (!m_fields[LastName].empty()) {
        if (!display.empty())
            display += ' ';
        display += m_fields[LastName];
    }
    if (display.empty())
        display = m_fields[Company];
}

bool ERemoteContactData::HasName() const
{
    // These are the four fields CompleteDisplayName draws from, so after completion this is true
    // exactly when DisplayName is non-empty.
    return !m_fields[DisplayName].empty() || !m_fields[FirstName].empty() ||
           !m_fields[LastName].empty() || !m_fields[Company].empty();
}
