// The Pylonex interfaces, members in their fixed table order (clients call them by slot).
#pragma once

#include "platform/com/ComInterfaces.h"
#include "platform/com/DispatchTable.h"
#include "telephony/com/PylonexIds.h"

// Declared ahead because the interfaces below hand out one another.
struct ILine;
struct ILines;
struct ICall;
struct ICalls;

// The 38 properties of IRemoteContact, dispids 1 to 38 in this order.
#define PYLONEX_CONTACT_FIELDS(X)                                                                                    \
    X(CurrentNumberSC) X(DatabaseName) X(EntryIDDB) X(EntryIDStore) X(EntryID) X(DirectWebLink) X(DisplayName)     \
    X(FirstName) X(LastName) X(JobTitle) X(Company) X(Department) X(OfficeRoomNumber) X(AddressStreet)              \
    X(AddressPostalCode) X(AddressCity) X(AddressState) X(AddressCountry) X(EMail) X(WebPageURL) X(PhoneBusiness)  \
    X(PhoneBusiness2) X(PhoneHome) X(PhoneMobile) X(PhonePager) X(FaxBusiness) X(FaxHome) X(Notes) X(Custom0)      \
    X(Custom1) X(Custom2) X(Custom3) X(Custom4) X(Custom5) X(Custom6) X(Custom7) X(Custom8) X(Custom9)

// The macro expands to one pure BSTR getter per contact field, so the vtable slots follow the list
// order exactly; reordering the list moves every later slot.
struct IRemoteContact : IDispatch {
#define PYLONEX_DECLARE_GETTER(name) virtual HRESULT get_##name(BSTR *value) = 0;
    PYLONEX_CONTACT_FIELDS(PYLONEX_DECLARE_GETTER)
#undef PYLONEX_DECLARE_GETTER
};

// Member order is the slot order that clients call by, so inserting or reordering members shifts
// the slots of every existing client.
struct IApplication : IDispatch {
    virtual HRESULT Connect() = 0;
    virtual HRESULT Dispose() = 0;
    virtual HRESULT SetServer(BSTR ServerAddress, LONG ServerPort) = 0;
    virtual HRESULT SetLogin(BSTR UserName, BSTR UserPasswd) = 0;
    virtual HRESULT GetNextUserMessage(BSTR *message) = 0;
    virtual HRESULT get_FirstLine(ILine **line) = 0;
    virtual HRESULT get_SecondLine(ILine **line) = 0;
    virtual HRESULT get_Lines(ILines **lines) = 0;
    virtual HRESULT get_UserMessageCount(LONG *count) = 0;
    virtual HRESULT get_LastLoginResult(LoginResult *result) = 0;
};

// get__NewEnum is the _NewEnum property, which automation clients use to iterate over the
// collection.
struct ILines : IDispatch {
    virtual HRESULT get_Application(IApplication **app) = 0;
    virtual HRESULT get_Count(LONG *count) = 0;
    // Index is a VARIANT, so one property takes either a position or a key text.
    virtual HRESULT get_Item(VARIANT Index, ILine **line) = 0;
    virtual HRESULT get__NewEnum(IUnknown **enumerator) = 0;
};

struct ILine : IDispatch {
    virtual HRESULT Open() = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT MakeCall(BSTR ToNumber, ICall **call) = 0;
    virtual HRESULT SwapHold() = 0;
    virtual HRESULT MergeCalls() = 0;
    virtual HRESULT SendMessage(BSTR Message) = 0;
    virtual HRESULT get_ActiveCall(ICall **call) = 0;
    virtual HRESULT get_Application(IApplication **app) = 0;
    virtual HRESULT get_Calls(ICalls **calls) = 0;
    virtual HRESULT get_DisplayName(BSTR *name) = 0;
    virtual HRESULT get_ID(LONG *id) = 0;
    virtual HRESULT get_Name(BSTR *name) = 0;
    virtual HRESULT get_Number(BSTR *number) = 0;
};

// Unlike ILines, the item index here is only a LONG position.
struct ICalls : IDispatch {
    virtual HRESULT get_Count(LONG *count) = 0;
    virtual HRESULT get_Item(LONG Index, ICall **call) = 0;
    virtual HRESULT get__NewEnum(IUnknown **enumerator) = 0;
};

struct ICall : IDispatch {
    virtual HRESULT Answer() = 0;
    virtual HRESULT Hangup() = 0;
    virtual HRESULT MergeCall() = 0;
    virtual HRESULT RedirectTo(BSTR ToNumber) = 0;
    virtual HRESULT Unhold() = 0;
    virtual HRESULT get_CurrentNumber(BSTR *number) = 0;
    virtual HRESULT get_DisplayName(BSTR *name) = 0;
    virtual HRESULT get_ID(LONG *id) = 0;
    virtual HRESULT get_ParentLine(ILine **line) = 0;
    virtual HRESULT get_RemoteContact(IRemoteContact **contact) = 0;
    virtual HRESULT get_State(Callstate *state) = 0;
    virtual HRESULT get_LocalNumber(BSTR *number) = 0;
    virtual HRESULT get_OutBound(LONG *outbound) = 0;
    virtual HRESULT StartCallRecording() = 0;
    virtual HRESULT get_RedirectingNumber(BSTR *number) = 0;
};

// Dispids of _IApplicationEvents.
enum ApplicationEventId : DISPID {
    // Sinks match events by these numbers, so renumbering one sends it to a different handler.
    DISPID_OnCallBusy = 1,
    DISPID_OnCallConnected = 2,
    DISPID_OnCallDestroyed = 3,
    DISPID_OnCallDialing = 4,
    DISPID_OnCallDisconnected = 5,
    DISPID_OnCallHold = 6,
    DISPID_OnCallOffering = 7,
    DISPID_OnCallRingback = 8,
    DISPID_OnRemotePartyChanged = 9,
    DISPID_OnNewUserMessage = 10,
    DISPID_OnCallConferenced = 11,
    DISPID_OnReconnect = 12,
    DISPID_OnDisconnect = 13,
};

// The names the type library gives the types that members pass.
#define PYLONEX_TYPE_NAME(type)                                                                                      \
    template <> struct com::TypeName<type> {                                                                          \
        static constexpr const char16_t *value = u"" #type;                                                           \
    };
// Each specialisation gives com::TypeName the type's name as a UTF-16 literal made by stringising,
// so ILine yields u"ILine".
PYLONEX_TYPE_NAME(IApplication)
PYLONEX_TYPE_NAME(ILines)
PYLONEX_TYPE_NAME(ILine)
PYLONEX_TYPE_NAME(ICalls)
PYLONEX_TYPE_NAME(ICall)
PYLONEX_TYPE_NAME(IRemoteContact)
PYLONEX_TYPE_NAME(Callstate)
PYLONEX_TYPE_NAME(LoginResult)
#undef PYLONEX_TYPE_NAME
