// The library's one table of types: every interface's members (which the objects'
// dispatch also runs on), the event interface, the enumerations and the classes.
#include "telephony/com/PylonexTypeLib.h"

#include <array>

namespace pylonex {
namespace {

// The flags every dual interface gets from dual(): dual, automation-compatible and dispatchable.
// The event interface in kTypes sets only the dispatchable flag, so it is reached through
// IDispatch alone.
constexpr std::uint16_t kDualFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
// The single base type of each dispatch interface, IDispatch, with no implementation flags; every
// entry that uses it sets implCount to 1.
constexpr com::TypeImpl kDispatchBase[] = {{u"IDispatch", 0}};

// Dispids 1 to 10 follow the row order. Each row binds its member function to the name and dispid,
// so dispatch calls that function. The optional last string names the parameters in order, as
// "ServerAddress ServerPort" for SetServer's two.
constexpr com::DispMember kApplicationMembers[] = {
    com::dispMember<&IApplication::Connect>(u"Connect", 1, DISPATCH_METHOD, u"Connects to the TapiServer"),
    com::dispMember<&IApplication::Dispose>(u"Dispose", 2, DISPATCH_METHOD, u"method Dispose"),
    com::dispMember<&IApplication::SetServer>(u"SetServer", 3, DISPATCH_METHOD, u"Sets another server to connect to",
                                              u"ServerAddress ServerPort"),
    com::dispMember<&IApplication::SetLogin>(u"SetLogin", 4, DISPATCH_METHOD, u"Sets other login credentials to use",
                                             u"UserName UserPasswd"),
    com::dispMember<&IApplication::GetNextUserMessage>(u"GetNextUserMessage", 5, DISPATCH_METHOD,
                                                       u"method GetNextUserMessage"),
    com::dispMember<&IApplication::get_FirstLine>(u"FirstLine", 6, DISPATCH_PROPERTYGET, u"First line"),
    com::dispMember<&IApplication::get_SecondLine>(u"SecondLine", 7, DISPATCH_PROPERTYGET, u"Second line"),
    com::dispMember<&IApplication::get_Lines>(u"Lines", 8, DISPATCH_PROPERTYGET, u"Access Lines collection"),
    com::dispMember<&IApplication::get_UserMessageCount>(u"UserMessageCount", 9, DISPATCH_PROPERTYGET,
                                                         u"property UserMessageCount"),
    com::dispMember<&IApplication::get_LastLoginResult>(u"LastLoginResult", 10, DISPATCH_PROPERTYGET,
                                                        u"Eigenschaft LastLoginResult"),
};

// Event rows carry no member function, since they describe calls the object makes outward.
// eventMember<ICall *> gives the event one ICall * parameter named pCall, while eventMember<>
// gives none. The dispids come from the DISPID_ constants, not from the row position.
constexpr com::DispMember kApplicationEvents[] = {
    com::eventMember<ICall *>(u"OnCallBusy", DISPID_OnCallBusy, u"method OnCallBusy", u"pCall"),
    com::eventMember<ICall *>(u"OnCallConnected", DISPID_OnCallConnected, u"method OnCallConnected", u"pCall"),
    com::eventMember<ICall *>(u"OnCallDestroyed", DISPID_OnCallDestroyed, u"method OnCallDestroyed", u"pCall"),
    com::eventMember<ICall *>(u"OnCallDialing", DISPID_OnCallDialing, u"method OnCallDialing", u"pCall"),
    com::eventMember<ICall *>(u"OnCallDisconnected", DISPID_OnCallDisconnected, u"method OnCallDisconnected",
                              u"pCall"),
    com::eventMember<ICall *>(u"OnCallHold", DISPID_OnCallHold, u"method OnCallHold", u"pCall"),
    com::eventMember<ICall *>(u"OnCallOffering", DISPID_OnCallOffering, u"method OnCallOffering", u"pCall"),
    com::eventMember<ICall *>(u"OnCallRingback", DISPID_OnCallRingback, u"method OnCallRingback", u"pCall"),
    com::eventMember<ICall *>(u"OnRemotePartyChanged", DISPID_OnRemotePartyChanged, u"method OnRemotePartyChanged",
                              u"pCall"),
    com::eventMember<>(u"OnNewUserMessage", DISPID_OnNewUserMessage, u"method OnNewUserMessage"),
    com::eventMember<ICall *>(u"OnCallConferenced", DISPID_OnCallConferenced, u"method OnCallConferenced", u"pCall"),
    com::eventMember<>(u"OnReconnect", DISPID_OnReconnect, u"method OnReconnect"),
    com::eventMember<>(u"OnDisconnect", DISPID_OnDisconnect, u"method OnDisconnect"),
};

// Item sits at DISPID_VALUE, the default member, so a script can index the collection directly. It
// is flagged both property get and method, so both Item(i) and Item i dispatch to get_Item.
// _NewEnum at DISPID_NEWENUM is the hook For Each enumeration asks for.
constexpr com::DispMember kLinesMembers[] = {
    com::dispMember<&ILines::get_Application>(u"Application", 1, DISPATCH_PROPERTYGET, u"property Application"),
    com::dispMember<&ILines::get_Count>(u"Count", 2, DISPATCH_PROPERTYGET, u"property Count"),
    com::dispMember<&ILines::get_Item>(u"Item", DISPID_VALUE, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                       u"property Item", u"Index"),
    com::dispMember<&ILines::get__NewEnum>(u"_NewEnum", DISPID_NEWENUM, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                           u"property _NewEnum"),
};

// Methods take dispids 1 to 6 and property gets take 7 to 13, each dispid matching the row's
// position.
constexpr com::DispMember kLineMembers[] = {
    com::dispMember<&ILine::Open>(u"Open", 1, DISPATCH_METHOD, u"method Open"),
    com::dispMember<&ILine::Close>(u"Close", 2, DISPATCH_METHOD, u"method Close"),
    com::dispMember<&ILine::MakeCall>(u"MakeCall", 3, DISPATCH_METHOD, u"method MakeCall", u"ToNumber"),
    com::dispMember<&ILine::SwapHold>(u"SwapHold", 4, DISPATCH_METHOD, u"method SwapHold"),
    com::dispMember<&ILine::MergeCalls>(u"MergeCalls", 5, DISPATCH_METHOD, u"method MergeCalls"),
    com::dispMember<&ILine::SendMessage>(u"SendMessage", 6, DISPATCH_METHOD, u"method SendMessage", u"Message"),
    com::dispMember<&ILine::get_ActiveCall>(u"ActiveCall", 7, DISPATCH_PROPERTYGET, u"property ActiveCall"),
    com::dispMember<&ILine::get_Application>(u"Application", 8, DISPATCH_PROPERTYGET, u"property Application"),
    com::dispMember<&ILine::get_Calls>(u"Calls", 9, DISPATCH_PROPERTYGET, u"property Calls"),
    com::dispMember<&ILine::get_DisplayName>(u"DisplayName", 10, DISPATCH_PROPERTYGET, u"property DisplayName"),
    com::dispMember<&ILine::get_ID>(u"ID", 11, DISPATCH_PROPERTYGET, u"property ID"),
    com::dispMember<&ILine::get_Name>(u"Name", 12, DISPATCH_PROPERTYGET, u"property Name"),
    com::dispMember<&ILine::get_Number>(u"Number", 13, DISPATCH_PROPERTYGET, u"property Number"),
};

// The calls collection is documented as the lines collection is.
constexpr com::DispMember kCallsMembers[] = {
    com::dispMember<&ICalls::get_Count>(u"Count", 1, DISPATCH_PROPERTYGET, u"property Count"),
    com::dispMember<&ICalls::get_Item>(u"Item", DISPID_VALUE, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                       u"property Item", u"Index"),
    com::dispMember<&ICalls::get__NewEnum>(u"_NewEnum", DISPID_NEWENUM, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                           u"property _NewEnum"),
};

// Dispids run 1 to 15 in row order whatever the member's kind. StartCallRecording, a method,
// therefore sits at 14 between property gets.
constexpr com::DispMember kCallMembers[] = {
    com::dispMember<&ICall::Answer>(u"Answer", 1, DISPATCH_METHOD, u"method Answer"),
    com::dispMember<&ICall::Hangup>(u"Hangup", 2, DISPATCH_METHOD, u"method Hangup"),
    com::dispMember<&ICall::MergeCall>(u"MergeCall", 3, DISPATCH_METHOD, u"method MergeCall"),
    com::dispMember<&ICall::RedirectTo>(u"RedirectTo", 4, DISPATCH_METHOD, u"method RedirectTo", u"ToNumber"),
    com::dispMember<&ICall::Unhold>(u"Unhold", 5, DISPATCH_METHOD, u"method Unhold"),
    com::dispMember<&ICall::get_CurrentNumber>(u"CurrentNumber", 6, DISPATCH_PROPERTYGET, u"property CurrentNumber"),
    com::dispMember<&ICall::get_DisplayName>(u"DisplayName", 7, DISPATCH_PROPERTYGET, u"property DisplayName"),
    com::dispMember<&ICall::get_ID>(u"ID", 8, DISPATCH_PROPERTYGET, u"property ID"),
    com::dispMember<&ICall::get_ParentLine>(u"ParentLine", 9, DISPATCH_PROPERTYGET, u"property ParentLine"),
    com::dispMember<&ICall::get_RemoteContact>(u"RemoteContact", 10, DISPATCH_PROPERTYGET, u"property RemoteContact"),
    com::dispMember<&ICall::get_State>(u"State", 11, DISPATCH_PROPERTYGET, u"property State"),
    com::dispMember<&ICall::get_LocalNumber>(u"LocalNumber", 12, DISPATCH_PROPERTYGET, u"property LocalNumber"),
    com::dispMember<&ICall::get_OutBound>(u"OutBound", 13, DISPATCH_PROPERTYGET, u"property OutBound"),
    com::dispMember<&ICall::StartCallRecording>(u"StartCallRecording", 14, DISPATCH_METHOD,
                                                u"method StartCallRecording"),
    com::dispMember<&ICall::get_RedirectingNumber>(u"RedirectingNumber", 15, DISPATCH_PROPERTYGET,
                                                   u"property RedirectingNumber"),
};

// The 38 texts, dispids 1 to 38 in their order.
constexpr auto kRemoteContactMembers = [] {
    // Each field name in PYLONEX_CONTACT_FIELDS yields a row for get_<name>, with the name as text
    // and "property <name>" as help. The id written here is replaced by the loop below.
    std::array<com::DispMember, 38> rows{{
#define PYLONEX_CONTACT_ROW(name)                                                                                     \
    com::dispMember<&IRemoteContact::get_##name>(u"" #name, 0, DISPATCH_PROPERTYGET, u"property " #name),
        PYLONEX_CONTACT_FIELDS(PYLONEX_CONTACT_ROW)
#undef PYLONEX_CONTACT_ROW
    }};
    // Dispids are the row index plus one, so the first field gets 1 and the 38th gets 38. This
    // runs at compile time inside the constexpr lambda.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].id = DISPID(i + 1);
    // The array is returned by value, so kRemoteContactMembers is itself a constant std::array.
    return rows;
}();

// Each table pairs an interface id with its rows and their count. dispTable() finds a table by
// that id through the members pointer of the matching kTypes entry.
constexpr com::DispTable kApplicationTable{&IID_IApplication, kApplicationMembers, std::size(kApplicationMembers)};
constexpr com::DispTable kEventsTable{&DIID__IApplicationEvents, kApplicationEvents, std::size(kApplicationEvents)};
constexpr com::DispTable kLinesTable{&IID_ILines, kLinesMembers, std::size(kLinesMembers)};
constexpr com::DispTable kLineTable{&IID_ILine, kLineMembers, std::size(kLineMembers)};
constexpr com::DispTable kCallsTable{&IID_ICalls, kCallsMembers, std::size(kCallsMembers)};
constexpr com::DispTable kCallTable{&IID_ICall, kCallMembers, std::size(kCallMembers)};
// A std::array gives its rows through data() and size(), where the plain arrays above use
// std::size.
constexpr com::DispTable kRemoteContactTable{&IID_IRemoteContact, kRemoteContactMembers.data(),
                                             kRemoteContactMembers.size()};

// The Failures enumeration publishes each named HRESULT under its own name for scripts.
constexpr com::EnumConst kFailures[] = {
    {u"E_CONNECTFAILED", E_CONNECTFAILED},       {u"E_LOGINFAILED", E_LOGINFAILED},
    {u"E_NOLINESAVAILABLE", E_NOLINESAVAILABLE}, {u"E_NOTCONNECTED", E_NOTCONNECTED},
    {u"E_ALREADYCONNECTED", E_ALREADYCONNECTED}, {u"E_CONNECTIONERROR", E_CONNECTIONERROR},
    {u"E_INVALIDLINE", E_INVALIDLINE},           {u"E_LINENOTOPEN", E_LINENOTOPEN},
    {u"E_INVALIDCALLSTATE", E_INVALIDCALLSTATE}, {u"E_OPERATIONNOTAVAILABLE", E_OPERATIONNOTAVAILABLE},
};

// The Callstate values are the ones VaneCTIApp3::OnCall receives from each call handler and passes
// to the Application with the call event.
constexpr com::EnumConst kCallstates[] = {
    {u"csNull", csNull},           {u"csDialing", csDialing},
    {u"csBusy", csBusy},           {u"csRingback", csRingback},
    {u"csOffering", csOffering},   {u"csConnected", csConnected},
    {u"csHold", csHold},           {u"csDisconnected", csDisconnected},
    {u"csDestroyed", csDestroyed}, {u"csConferenced", csConferenced},
    {u"csRemotePartyChanged", csRemotePartyChanged},
};

// The LoginResult enumeration names the values a script compares against.
constexpr com::EnumConst kLoginResults[] = {
    {u"vaneLOGIN_OK", vaneLOGIN_OK},
    {u"vaneLOGIN_INVALUSERNAME", vaneLOGIN_INVALUSERNAME},
    {u"vaneLOGIN_INVALIDPASS", vaneLOGIN_INVALIDPASS},
    {u"vaneLOGIN_NOMOREUSERS", vaneLOGIN_NOMOREUSERS},
    {u"vaneLOGIN_INVALIDVERSION", vaneLOGIN_INVALIDVERSION},
    {u"vaneLOGIN_COMPUTERNOTENABLED", vaneLOGIN_COMPUTERNOTENABLED},
    {u"vaneLOGIN_USERNOTENABLED", vaneLOGIN_USERNOTENABLED},
    {u"vaneLOGIN_INVALIDCOMPUTERNAME", vaneLOGIN_INVALIDCOMPUTERNAME},
    {u"vaneLOGIN_DOMAINAUTHFAILED", vaneLOGIN_DOMAINAUTHFAILED},
    {u"vaneLOGIN_MISSINGRIGHTS", vaneLOGIN_MISSINGRIGHTS},
};

// Application names two default interfaces. IApplication is the one it implements, and
// _IApplicationEvents, flagged as the source, is the outgoing interface clients connect their
// event sinks to.
constexpr com::TypeImpl kApplicationImpls[] = {{u"IApplication", IMPLTYPEFLAG_FDEFAULT},
                                               {u"_IApplicationEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
// Each of the other classes exposes a single default interface.
constexpr com::TypeImpl kRemoteContactImpls[] = {{u"IRemoteContact", IMPLTYPEFLAG_FDEFAULT}};
constexpr com::TypeImpl kLineImpls[] = {{u"ILine", IMPLTYPEFLAG_FDEFAULT}};
constexpr com::TypeImpl kLinesImpls[] = {{u"ILines", IMPLTYPEFLAG_FDEFAULT}};
constexpr com::TypeImpl kCallImpls[] = {{u"ICall", IMPLTYPEFLAG_FDEFAULT}};
constexpr com::TypeImpl kCallsImpls[] = {{u"ICalls", IMPLTYPEFLAG_FDEFAULT}};

// Builds a dual interface entry whose guid is taken from the table's own iid, so the type and its
// member table cannot name different interfaces.
constexpr com::TypeEntry dual(const char16_t *name, const com::DispTable &table, const char16_t *help)
{
    // firstSlot 7 is the first vtable slot after IUnknown's 3 methods and IDispatch's 4 (3 + 4 =
    // 7).
    return {.kind = TKIND_DISPATCH, .name = name, .guid = table.iid, .help = help, .flags = kDualFlags,
            .members = &table, .firstSlot = 7, .impls = kDispatchBase, .implCount = 1};
}

// The constant count N is deduced from the array's length, so adding a row needs no other change.
template <std::size_t N> constexpr com::TypeEntry enumeration(const char16_t *name, const com::EnumConst (&consts)[N])
{
    // Only the kind, name and constants are set; every other field keeps its default.
    return {.kind = TKIND_ENUM, .name = name, .consts = consts, .constCount = N};
}

// flags defaults to 0. Only Application passes TYPEFLAG_FCANCREATE, which matches
// DllGetClassObject, where CLSID_Application is the only class it serves.
template <std::size_t N>
constexpr com::TypeEntry coclass(const char16_t *name, const GUID &clsid, const char16_t *help,
                                 const com::TypeImpl (&impls)[N], std::uint16_t flags = 0)
{
    // The number of implemented interfaces, N, is again taken from the array's length.
    return {.kind = TKIND_COCLASS, .name = name, .guid = &clsid, .help = help, .flags = flags, .impls = impls,
            .implCount = N};
}

// In the library's order.
constexpr com::TypeEntry kTypes[] = {
    dual(u"IRemoteContact", kRemoteContactTable, u"Pylonex IRemoteContact Interface"),
    enumeration(u"Failures", kFailures),
    enumeration(u"Callstate", kCallstates),
    enumeration(u"LoginResult", kLoginResults),
    {.kind = TKIND_DISPATCH, .name = u"_IApplicationEvents", .guid = &DIID__IApplicationEvents,
     .help = u"_IApplicationEvents Interface", .flags = TYPEFLAG_FDISPATCHABLE, .members = &kEventsTable,
     .firstSlot = 7, .impls = kDispatchBase, .implCount = 1},
    dual(u"ICall", kCallTable, u"ICall Interface"),
    dual(u"ILine", kLineTable, u"ILine Interface"),
    dual(u"IApplication", kApplicationTable, u"Pylonex IApplication Interface"),
    dual(u"ILines", kLinesTable, u"ILines Interface"),
    dual(u"ICalls", kCallsTable, u"ICalls Interface"),
    coclass(u"Application", CLSID_Application, u"Pylonex Application Class", kApplicationImpls, TYPEFLAG_FCANCREATE),
    coclass(u"RemoteContact", CLSID_RemoteContact, u"Pylonex RemoteContact Class", kRemoteContactImpls),
    coclass(u"Line", CLSID_Line, u"Line Class", kLineImpls),
    coclass(u"Lines", CLSID_Lines, u"Lines Collection Class", kLinesImpls),
    coclass(u"Call", CLSID_Call, u"Call Class", kCallImpls),
    coclass(u"Calls", CLSID_Calls, u"Calls Collection Class", kCallsImpls),
};

// unregisterServer passes this description's libid, version and locale to UnRegisterTypeLib. These
// must therefore match what registerServer recorded, or unregistering finds nothing. The help file
// is looked up in the folder registerServer gives as the help directory.
constexpr com::TypeLibDescription kLibrary{
    u"PYLONEXLib", &LIBID_PYLONEXLib, 1, 1, 0, u"Pylonex 1.1.0.2 Type Library", u"Pylonex.chm", kTypes, std::size(kTypes),
};

} // namespace

// Returns the constant description by reference; unregisterServer reads its identity fields.
const com::TypeLibDescription &typeLibDescription() { return kLibrary; }

// Builds the ITypeLib from kLibrary and hands it out with a reference the caller owns.
// registerServer releases it after RegisterTypeLib, and ComTypeLibResource passes it to its caller
// for id 1.
ITypeLib *typeLibrary() { return com::typeLibOf(kLibrary); }

// Searches kTypes in order for the first entry whose member table has the requested iid. The event
// interface's table is found by its DIID in the same way.
const com::DispTable &dispTable(REFIID iid)
{
    // Enumerations and classes have no members pointer and are skipped before their iid is read.
    for (const com::TypeEntry &type : kTypes)
        if (type.members && *type.members->iid == iid)
            return *type.members;
    // Every object's interface is in the table; asking for another is a programming error.
    std::abort();
}

} // namespace pylonex
