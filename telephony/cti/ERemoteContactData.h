// ERemoteContactData: the remote party's contact as the server sends it with a call.
#pragma once

#include <array>
#include <string>
#include <string_view>

class ETagMessage;

class ERemoteContactData {
public:
    // Tags in wire order; apart from CurrentNumberFound these are the properties of
    // the COM interface IRemoteContact in its order.
    enum Field {
        CurrentNumberSC, CurrentNumberFound, DatabaseName, EntryIDDB, EntryIDStore, EntryID,
        DirectWebLink, DisplayName, FirstName, LastName, JobTitle, Company, Department,
        OfficeRoomNumber, AddressStreet, AddressPostalCode, AddressCity, AddressState,
        AddressCountry, EMail, WebPageURL, PhoneBusiness, PhoneBusiness2, PhoneHome, PhoneMobile,
        PhonePager, FaxBusiness, FaxHome, Notes, Custom0, Custom1, Custom2, Custom3, Custom4,
        Custom5, Custom6, Custom7, Custom8, Custom9, FieldCount
    };

    virtual ~ERemoteContactData() = default;

    static const char *TagName(Field field);

    std::string &operator[](Field field) { return m_fields[field]; }
    const std::string &operator[](Field field) const { return m_fields[field]; }

    // The contact is a run of escaped fields without an outer element (it arrives
    // escaped once more inside REMOTECONTACT); each field is unescaped and kept whole.
    void ReadRemoteContact(std::string_view taggedText);
    // An empty DisplayName becomes "FirstName LastName", else the company.
    void CompleteDisplayName();
    bool HasName() const;

private:
    std::array<std::string, FieldCount> m_fields;
};
