// The type library: each object's type information against what its dispatch answers, and the library's types.
#include "platform/com/ComModule.h"
#include "platform/com/Guid.h"
#include "telephony/com/CApplication.h"
#include "telephony/com/PylonexTypeLib.h"
#include "tests/telephony/com/ComTestSupport.h"
#include "tests/telephony/com/FakeCtiLink.h"

#include <gtest/gtest.h>

using pylonex::CApplication;

namespace {

// One member as the library's documentation gives it:
// "name dispid kind (param type, ...) result: help".
using Members = QStringList;

// Renders a TYPEDESC as the type text used in the member rows. Each VT_PTR level recurses and
// appends one '*', so a pointer to a pointer to the user-defined ILine prints "ILine**".
// User-defined types print the name of the type information they refer to. Any VARTYPE not listed
// prints as "vt" plus its number, so an unexpected type still shows up in the row comparison.
QString typeText(ITypeInfo *info, const TYPEDESC &t)
{
    switch (t.vt) {
    case VT_PTR: return typeText(info, *t.lptdesc) + '*';
    case VT_USERDEFINED: {
        ITypeInfo *ref = nullptr;
        // A reference that can't be resolved gives a marker text instead of aborting, so the
        // mismatch appears in the compared rows.
        if (FAILED(info->GetRefTypeInfo(t.hreftype, &ref)))
            return "<unresolved>";
        com::Bstr name;
        ref->GetDocumentation(MEMBERID_NIL, name.out(), nullptr, nullptr, nullptr);
        // Only the referenced type's name is kept, so its type information is released as soon as
        // the name has been read.
        ref->Release();
        return name.text();
    }
    case VT_I4: return "LONG";
    case VT_BSTR: return "BSTR";
    case VT_VARIANT: return "VARIANT";
    case VT_UNKNOWN: return "IUnknown*";
    case VT_VOID: return "void";
    case VT_HRESULT: return "HRESULT";
    default: return "vt" + QString::number(t.vt);
    }
}

// The members of a type information in its order, written as the documentation rows.
Members membersOf(ITypeInfo *info)
{
    // cFuncs from the attribute bounds the loop. The attribute is released only after every
    // FUNCDESC has been read and released.
    TYPEATTR *attr = nullptr;
    info->GetTypeAttr(&attr);
    Members out;
    for (std::uint32_t i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC *f = nullptr;
        // If a function index fails, the listing stops there, so fewer rows than cFuncs come back
        // and the comparison with the expected rows fails.
        if (FAILED(info->GetFuncDesc(i, &f)))
            break;
        // GetNames fills names[0] with the member's own name and names[1..] with its parameter
        // names. It fetches at most 8, so at most seven parameters get their own names.
        BSTR names[8] = {};
        std::uint32_t count = 0;
        info->GetNames(f->memid, names, 8, &count);
        QStringList params;
        for (int p = 0; p < f->cParams; ++p) {
            // A parameter that GetNames did not name prints as "retval". In the table view a
            // getter's result pointer is such a parameter, which gives rows like "ILine** retval".
            const QString name = std::uint32_t(p + 1) < count ? com::qstringFromBstr(names[p + 1]) : "retval";
            params << typeText(info, f->lprgelemdescParam[p].tdesc) + ' ' + name;
        }
        com::Bstr help;
        info->GetDocumentation(f->memid, nullptr, help.out(), nullptr, nullptr);
        // Builds a row as "name dispid kind (params) result: help". The kind is "get" only for
        // INVOKE_PROPERTYGET and "func" for any other invoke kind. For example, memid 2 of ILines
        // prints as "Count 2 get () LONG: property Count".
        out << QString("%1 %2 %3 (%4) %5: %6")
                   .arg(com::qstringFromBstr(names[0]))
                   .arg(f->memid)
                   .arg(f->invkind == INVOKE_PROPERTYGET ? "get" : "func")
                   .arg(params.join(", "), typeText(info, f->elemdescFunc.tdesc), help.text());
        // Only the first count slots were filled by GetNames, and each of them holds a string this
        // code must free.
        for (std::uint32_t n = 0; n < count; ++n)
            SysFreeString(names[n]);
        info->ReleaseFuncDesc(f);
    }
    info->ReleaseTypeAttr(attr);
    return out;
}

// These are the expected rows of the dispatch view of IApplication, in declaration order. In this
// view the HRESULT is hidden and results come back directly. The table view tested further down
// shows the HRESULT instead.
const Members kApplication = {
    "Connect 1 func () void: Connects to the TapiServer",
    "Dispose 2 func () void: method Dispose",
    "SetServer 3 func (BSTR ServerAddress, LONG ServerPort) void: Sets another server to connect to",
    "SetLogin 4 func (BSTR UserName, BSTR UserPasswd) void: Sets other login credentials to use",
    "GetNextUserMessage 5 func () BSTR: method GetNextUserMessage",
    "FirstLine 6 get () ILine*: First line",
    "SecondLine 7 get () ILine*: Second line",
    "Lines 8 get () ILines*: Access Lines collection",
    "UserMessageCount 9 get () LONG: property UserMessageCount",
    "LastLoginResult 10 get () LoginResult: Eigenschaft LastLoginResult",
};
// Item uses dispid 0 (DISPID_VALUE) and _NewEnum uses -4 (DISPID_NEWENUM), the standard ids for
// default members and enumeration. Here Item takes a VARIANT index, while the Calls collection's
// Item takes a LONG.
const Members kLines = {
    "Application 1 get () IApplication*: property Application",
    "Count 2 get () LONG: property Count",
    "Item 0 get (VARIANT Index) ILine*: property Item",
    "_NewEnum -4 get () IUnknown*: property _NewEnum",
};
// Line members in library order. Their dispids run from 1 to 13 without gaps.
const Members kLine = {
    "Open 1 func () void: method Open",
    "Close 2 func () void: method Close",
    "MakeCall 3 func (BSTR ToNumber) ICall*: method MakeCall",
    "SwapHold 4 func () void: method SwapHold",
    "MergeCalls 5 func () void: method MergeCalls",
    "SendMessage 6 func (BSTR Message) void: method SendMessage",
    "ActiveCall 7 get () ICall*: property ActiveCall",
    "Application 8 get () IApplication*: property Application",
    "Calls 9 get () ICalls*: property Calls",
    "DisplayName 10 get () BSTR: property DisplayName",
    "ID 11 get () LONG: property ID",
    "Name 12 get () BSTR: property Name",
    "Number 13 get () BSTR: property Number",
};
const Members kCalls = {
    "Count 1 get () LONG: property Count",
    "Item 0 get (LONG Index) ICall*: property Item",
    "_NewEnum -4 get () IUnknown*: property _NewEnum",
};
// Call members in library order. State's type is the Callstate enumeration, whose values are
// checked in the enumeration test.
const Members kCall = {
    "Answer 1 func () void: method Answer",
    "Hangup 2 func () void: method Hangup",
    "MergeCall 3 func () void: method MergeCall",
    "RedirectTo 4 func (BSTR ToNumber) void: method RedirectTo",
    "Unhold 5 func () void: method Unhold",
    "CurrentNumber 6 get () BSTR: property CurrentNumber",
    "DisplayName 7 get () BSTR: property DisplayName",
    "ID 8 get () LONG: property ID",
    "ParentLine 9 get () ILine*: property ParentLine",
    "RemoteContact 10 get () IRemoteContact*: property RemoteContact",
    "State 11 get () Callstate: property State",
    "LocalNumber 12 get () BSTR: property LocalNumber",
    "OutBound 13 get () LONG: property OutBound",
    "StartCallRecording 14 func () void: method StartCallRecording",
    "RedirectingNumber 15 get () BSTR: property RedirectingNumber",
};

// RemoteContact's rows are generated rather than listed. Every property is a BSTR getter whose
// help reads "property" plus its name. Its dispid is its one-based position in the list, so
// CurrentNumberSC is 1 and Custom9 is 38.
Members remoteContact()
{
    // The order of this space-separated list fixes the dispids. Inserting a name would shift every
    // dispid after it.
    const QStringList names = QString("CurrentNumberSC DatabaseName EntryIDDB EntryIDStore EntryID DirectWebLink "
                                      "DisplayName FirstName LastName JobTitle Company Department OfficeRoomNumber "
                                      "AddressStreet AddressPostalCode AddressCity AddressState AddressCountry EMail "
                                      "WebPageURL PhoneBusiness PhoneBusiness2 PhoneHome PhoneMobile PhonePager "
                                      "FaxBusiness FaxHome Notes Custom0 Custom1 Custom2 Custom3 Custom4 Custom5 "
                                      "Custom6 Custom7 Custom8 Custom9")
                                  .split(' ');
    Members out;
    for (int i = 0; i < names.size(); ++i)
        out << QString("%1 %2 get () BSTR: property %1").arg(names[i]).arg(i + 1);
    return out;
}

Members eventMembers()
{
    // The loop below is hardcoded to 13 iterations, so this array must keep exactly 13 names in
    // dispid order.
    const char *names[] = {"OnCallBusy",  "OnCallConnected",  "OnCallDestroyed",      "OnCallDialing",
                           "OnCallDisconnected", "OnCallHold", "OnCallOffering", "OnCallRingback",
                           "OnRemotePartyChanged", "OnNewUserMessage", "OnCallConferenced", "OnReconnect",
                           "OnDisconnect"};
    Members out;
    for (int i = 0; i < 13; ++i) {
        // Indexes 9, 11 and 12 (OnNewUserMessage, OnReconnect, OnDisconnect) take no parameter;
        // every other event takes "ICall* pCall". The dispid is i + 1, so OnReconnect is 12, which
        // is the value the event sink records later.
        const bool call = i != 9 && i != 11 && i != 12;
        out << QString("%1 %2 func (%3) HRESULT: method %1").arg(names[i]).arg(i + 1).arg(call ? "ICall* pCall" : "");
    }
    return out;
}

// Before each test, the fixture connects an application over the fake link. That link has a line
// numbered "20" and a preset login result.
class TypeInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FakeCtiLink::last is read right after create, so the fake link exists by then. That is
        // why the factory is installed first.
        CApplication::setLinkFactory(&FakeCtiLink::make);
        ASSERT_EQ(CApplication::create(IID_IApplication, reinterpret_cast<void **>(&app)), S_OK);
        // The line list, the LINEMAKECALL result and the login result are set before Connect, so
        // Connect sees them. LastLoginResult later reads vaneLOGIN_NOMOREUSERS back through
        // Invoke.
        FakeCtiLink::last->lines = {{11, "L-A", "Anna", "20", 0x8}};
        FakeCtiLink::last->results["LINEMAKECALL"] = 5;
        FakeCtiLink::last->loginResult = vaneLOGIN_NOMOREUSERS;
        ASSERT_EQ(app->Connect(), S_OK);
    }
    void TearDown() override
    {
        // After the application is released and the factory cleared, the module lock count must be
        // back to zero. Any reference a test leaks fails here.
        app->Release();
        CApplication::setLinkFactory(nullptr);
        EXPECT_EQ(com::ComModule::instance().lockCount(), 0);
    }

    IApplication *app = nullptr;
};

// Checks the IDispatch type-info rules along the way: the count is exactly one, index 1 is
// rejected with DISP_E_BADINDEX, and index 0 is answered. It uses EXPECT rather than ASSERT
// because gtest's fatal assertions only work in functions returning void. The caller owns and
// releases the returned reference.
ITypeInfo *typeInfoOf(IDispatch *object)
{
    std::uint32_t count = 0;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo *info = nullptr;
    EXPECT_EQ(object->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
    EXPECT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
    return info;
}

TEST_F(TypeInfo, EachObjectsTypeInfoIsWhatItsDispatchAnswers)
{
    // The line numbered "20" is the one the fixture gave the fake link.
    ILine *line = lineByNumber(app, "20");
    ASSERT_TRUE(line);
    ILines *lines = nullptr;
    ICalls *calls = nullptr;
    ICall *call = nullptr;
    IRemoteContact *contact = nullptr;
    app->get_Lines(&lines);
    line->get_Calls(&calls);
    line->Open();
    com::Bstr number(QStringLiteral("0301234"));
    // MakeCall is what produces the Call object, and through it the RemoteContact. Both must exist
    // so their type information can be checked below.
    ASSERT_EQ(line->MakeCall(number.get(), &call), S_OK);
    call->get_RemoteContact(&contact);

    // Each case pairs an object's dispatch interface with the interface id, type help text and
    // member rows it is expected to report.
    struct Case {
        const char *object;
        IDispatch *dispatch;
        GUID iid;
        const char *help;
        Members members;
    };
    const Case cases[] = {
        {"Application", app, IID_IApplication, "Pylonex IApplication Interface", kApplication},
        {"Lines", lines, IID_ILines, "ILines Interface", kLines},
        {"Line", line, IID_ILine, "ILine Interface", kLine},
        {"Calls", calls, IID_ICalls, "ICalls Interface", kCalls},
        {"Call", call, IID_ICall, "ICall Interface", kCall},
        {"RemoteContact", contact, IID_IRemoteContact, "Pylonex IRemoteContact Interface", remoteContact()},
    };
    for (const Case &c : cases) {
        // All six objects share one loop, so the trace labels each failure with the object name.
        SCOPED_TRACE(c.object);
        ITypeInfo *info = typeInfoOf(c.dispatch);
        ASSERT_TRUE(info);
        TYPEATTR *attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        // Each object's type information must describe a dual dispinterface carrying exactly the
        // interface id of the object.
        EXPECT_EQ(attr->guid, c.iid);
        EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
        info->ReleaseTypeAttr(attr);
        com::Bstr help;
        // MEMBERID_NIL asks for the documentation of the type itself rather than of one of its
        // members.
        info->GetDocumentation(MEMBERID_NIL, nullptr, help.out(), nullptr, nullptr);
        EXPECT_EQ(help.text(), c.help);
        // The whole list is compared at once, so order, dispids, kinds, types and help texts all
        // have to match.
        EXPECT_EQ(membersOf(info), c.members);

        // Every member of the type information is what the object's dispatch answers to that name.
        for (const QString &row : c.members) {
            const QString name = row.section(' ', 0, 0);
            // The two outputs start at different sentinels. If both lookups left them untouched,
            // the final equality check would still fail.
            DISPID byObject = 12345, byInfo = 54321;
            // The name is upper-cased so that both lookup paths are shown to ignore case.
            com::Bstr n(name.toUpper());
            OLECHAR *names[] = {n.get()};
            EXPECT_EQ(c.dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &byObject), S_OK) << qPrintable(name);
            EXPECT_EQ(info->GetIDsOfNames(names, 1, &byInfo), S_OK) << qPrintable(name);
            // The expected dispid is the row's second field; for example, "_NewEnum -4 ..." must
            // yield -4.
            EXPECT_EQ(byObject, row.section(' ', 1, 1).toInt()) << qPrintable(name);
            EXPECT_EQ(byInfo, byObject) << qPrintable(name);
        }
        info->Release();
    }
    // Each object was obtained with a reference, including the line from lineByNumber. All of them
    // are released before TearDown checks the lock count.
    contact->Release();
    call->Release();
    calls->Release();
    lines->Release();
    line->Release();
}

TEST_F(TypeInfo, TheTableViewHasTheSlotsAndTheResultAsLastParameter)
{
    ITypeInfo *dispatchView = typeInfoOf(app);
    HREFTYPE ref = 0;
    // On a dual dispinterface, impl-type index -1 refers to the paired vtable interface. That
    // interface is the table view checked here.
    ASSERT_EQ(dispatchView->GetRefTypeOfImplType(std::uint32_t(-1), &ref), S_OK);
    ITypeInfo *table = nullptr;
    ASSERT_EQ(dispatchView->GetRefTypeInfo(ref, &table), S_OK);
    TYPEATTR *attr = nullptr;
    table->GetTypeAttr(&attr);
    EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
    EXPECT_EQ(attr->guid, IID_IApplication);
    // IDispatch has 7 slots (three from IUnknown and four of its own), followed by the 10 members.
    // On a 64-bit build that is 17 × 8 = 136 bytes.
    EXPECT_EQ(attr->cbSizeVft, (7 + 10) * sizeof(void *));
    table->ReleaseTypeAttr(attr);
    const Members members = membersOf(table);
    ASSERT_EQ(members.size(), 10);
    // In this view every member returns HRESULT, and getter results become a trailing pointer
    // parameter.
    EXPECT_EQ(members[0], "Connect 1 func () HRESULT: Connects to the TapiServer");
    EXPECT_EQ(members[2], "SetServer 3 func (BSTR ServerAddress, LONG ServerPort) HRESULT: Sets another server to connect to");
    EXPECT_EQ(members[5], "FirstLine 6 get (ILine** retval) HRESULT: First line");
    EXPECT_EQ(members[9], "LastLoginResult 10 get (LoginResult* retval) HRESULT: Eigenschaft LastLoginResult");
    for (std::uint32_t i = 0; i < 10; ++i) {
        FUNCDESC *f = nullptr;
        table->GetFuncDesc(i, &f);
        EXPECT_EQ(f->funckind, FUNC_PUREVIRTUAL);
        // Member i sits at slot 7 + i. For example, Connect at i = 0 has byte offset 56 on a
        // 64-bit build.
        EXPECT_EQ(f->oVft, std::int16_t((7 + i) * sizeof(void *))) << i; // the slot a client calls
        // Members 0–3 return void in the dispatch view, so they have no result parameter. From
        // index 4 (GetNextUserMessage) onward, the last parameter must be flagged both out and
        // retval.
        if (i >= 4) { // the members with a result
            EXPECT_EQ(f->lprgelemdescParam[f->cParams - 1].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
        }
        table->ReleaseFuncDesc(f);
    }
    // Both views derive from IDispatch, which the standard library holds.
    for (ITypeInfo *view : {dispatchView, table}) {
        // Impl type 0 of either view is its base interface.
        ASSERT_EQ(view->GetRefTypeOfImplType(0, &ref), S_OK);
        ITypeInfo *base = nullptr;
        ASSERT_EQ(view->GetRefTypeInfo(ref, &base), S_OK);
        base->GetTypeAttr(&attr);
        EXPECT_EQ(attr->guid, IID_IDispatch);
        // IDispatch itself has 7 slots, so the derived table's slots start right after them.
        EXPECT_EQ(attr->cbSizeVft, 7 * sizeof(void *));
        base->ReleaseTypeAttr(attr);
        base->Release();
    }
    // Both views are released only after the loop above has used them.
    table->Release();
    dispatchView->Release();
}

TEST_F(TypeInfo, InvokeThroughTheTypeInfoReachesTheObject)
{
    ITypeInfo *info = typeInfoOf(app);
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Memid 10 is LastLoginResult. Reaching the object shows up as the login result the fixture
    // gave the fake link.
    ASSERT_EQ(info->Invoke(app, 10, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, vaneLOGIN_NOMOREUSERS);
    // Memid 99 is not in the type information, so the call is answered with DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(info->Invoke(app, 99, DISPATCH_METHOD, &none, &result, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);

    // Parameters named as the type information names them, in any order.
    com::Bstr setServer(QStringLiteral("SetServer")), port(QStringLiteral("serverport")),
        address(QStringLiteral("ServerAddress"));
    // names[0] is the member, and the rest are its parameters. The returned ids are the member's
    // dispid followed by each parameter's zero-based position, so the mixed-case "serverport" maps
    // to 1 and ServerAddress maps to 0.
    OLECHAR *names[] = {setServer.get(), port.get(), address.get()};
    DISPID ids[3];
    ASSERT_EQ(app->GetIDsOfNames(IID_NULL, names, 3, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 0);
    // The named arguments are given out of position order: args[0] (the port 7300) is named 1 and
    // args[1] (the address) is named 0. The fake link receiving both values in the right fields
    // shows that Invoke placed them by name.
    VARIANT args[2] = {variantOf(LONG(7300)), variantOf(QStringLiteral("pbx.example"))};
    DISPID named[2] = {1, 0};
    DISPPARAMS params{args, named, 2, 2};
    ASSERT_EQ(app->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(FakeCtiLink::last->server, "pbx.example");
    EXPECT_EQ(FakeCtiLink::last->port, 7300);
    // Naming position 1 twice leaves ServerAddress without a value, so Invoke refuses. argErr
    // reports rgvarg index 1, the argument whose name repeats the first one's.
    DISPID twice[2] = {1, 1};
    params.rgdispidNamedArgs = twice;
    std::uint32_t argErr = 9;
    EXPECT_EQ(app->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr), DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(argErr, 1u);
    // args[1] holds a string variant built by variantOf and must be cleared. args[0] holds a LONG
    // and needs no clearing.
    VariantClear(&args[1]);
    info->Release();

    // The event interface's members are the sink's: Invoke through it reaches the sink.
    ITypeLib *lib = pylonex::typeLibrary();
    ITypeInfo *events = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(DIID__IApplicationEvents, &events), S_OK);
    EventSink sink;
    // Invoking through the event interface's type information calls the sink with the given
    // dispid. The sink records that dispid as text, so OnReconnect appears as "12".
    EXPECT_EQ(events->Invoke(static_cast<IDispatch *>(&sink), DISPID_OnReconnect, DISPATCH_METHOD, &none, &result,
                             nullptr, nullptr),
              S_OK);
    EXPECT_EQ(sink.seen, QStringList{"12"});
    // Dispid 77 is not an event member, so it is answered with DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(events->Invoke(&sink, 77, DISPATCH_METHOD, &none, &result, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    events->Release();
    lib->Release();
}

// Index -1 asks for the library's own documentation; any other index asks for the type at that
// position. Name, help text and help file are joined with " | ".
QString docOf(ITypeLib *lib, std::int32_t index)
{
    com::Bstr name, help, file;
    EXPECT_EQ(lib->GetDocumentation(index, name.out(), help.out(), nullptr, file.out()), S_OK);
    return name.text() + " | " + help.text() + " | " + file.text();
}

TEST(TypeLibrary, HoldsTheInterfacesEventsEnumerationsAndClassesInOrder)
{
    ITypeLib *lib = pylonex::typeLibrary();
    TLIBATTR *attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(com::guidToString(attr->guid), "{BCD5CC20-3E88-42B4-975B-926AB99D3E47}");
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 1);
    EXPECT_EQ(attr->lcid, 0u);
    lib->ReleaseTLibAttr(attr);
    EXPECT_EQ(docOf(lib, -1), "PYLONEXLib | Pylonex 1.1.0.2 Type Library | Pylonex.chm");

    // Each row reads "name typekind guid help". Typekind 4 is TKIND_DISPATCH, 5 is TKIND_COCLASS
    // and 0 is TKIND_ENUM. The enumerations have an all-zero GUID and empty help, which leaves a
    // trailing space. This order also fixes the indexes 1–3 that the enumeration test reads.
    const QStringList expected = {
        "IRemoteContact 4 {425B121E-4BAC-427D-B716-6AAB3385A633} Pylonex IRemoteContact Interface",
        "Failures 0 {00000000-0000-0000-0000-000000000000} ",
        "Callstate 0 {00000000-0000-0000-0000-000000000000} ",
        "LoginResult 0 {00000000-0000-0000-0000-000000000000} ",
        "_IApplicationEvents 4 {145FDD35-4033-47F1-842C-326D598B697C} _IApplicationEvents Interface",
        "ICall 4 {F7B01A06-A173-40B5-BC8C-B03B0797183A} ICall Interface",
        "ILine 4 {F2EA2047-5D4B-4393-A5A4-AFF5B973A134} ILine Interface",
        "IApplication 4 {8DC1A9DA-C5F2-4ECB-8F74-54B3D22B810D} Pylonex IApplication Interface",
        "ILines 4 {5248862A-104F-466B-8326-F41BA8DE6C98} ILines Interface",
        "ICalls 4 {205A7F37-4BE5-4F86-82C7-0D5421C64A2F} ICalls Interface",
        "Application 5 {25462ED6-6DE2-455F-80E9-E3CE0273E586} Pylonex Application Class",
        "RemoteContact 5 {E0B69B94-38EB-48FC-B39E-CDA644B1EBF4} Pylonex RemoteContact Class",
        "Line 5 {D82EADF9-4FE5-4CC4-8FEF-66E0B5647468} Line Class",
        "Lines 5 {A2436650-5C8D-41D8-8979-AF6D9A25E56C} Lines Collection Class",
        "Call 5 {1ACAD21A-65D3-4AC9-8D3F-6AFD43A496DA} Call Class",
        "Calls 5 {DF5AA221-54E4-4A1E-8ADA-9D5FCBB0EA77} Calls Collection Class",
    };
    QStringList types;
    for (std::uint32_t i = 0; i < lib->GetTypeInfoCount(); ++i) {
        ITypeInfo *info = nullptr;
        ASSERT_EQ(lib->GetTypeInfo(i, &info), S_OK);
        TYPEATTR *type = nullptr;
        info->GetTypeAttr(&type);
        com::Bstr name, help;
        info->GetDocumentation(MEMBERID_NIL, name.out(), help.out(), nullptr, nullptr);
        types << QString("%1 %2 %3 %4").arg(name.text()).arg(type->typekind).arg(com::guidToString(type->guid),
                                                                                     help.text());
        info->ReleaseTypeAttr(type);
        ITypeLib *owner = nullptr;
        std::uint32_t index = 99;
        // Every type must name this same library object as its container and report its own index.
        // The index starts at 99 so that an untouched output fails the check.
        info->GetContainingTypeLib(&owner, &index);
        EXPECT_EQ(owner, lib);
        EXPECT_EQ(index, i);
        owner->Release();
        info->Release();
    }
    EXPECT_EQ(types, expected);

    ITypeInfo *events = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(DIID__IApplicationEvents, &events), S_OK);
    // The event interface's rows must match the generated list, including the names of the pCall
    // parameters.
    EXPECT_EQ(membersOf(events), eventMembers());
    events->Release();
    lib->Release();
}

TEST(TypeLibrary, EnumerationsCarryTheirValues)
{
    ITypeLib *lib = pylonex::typeLibrary();
    // Reads the constants of the enumeration at the given library index. By the order checked
    // above, index 1 is Failures, 2 is Callstate and 3 is LoginResult.
    auto constants = [&](std::uint32_t index) {
        ITypeInfo *info = nullptr;
        lib->GetTypeInfo(index, &info);
        TYPEATTR *attr = nullptr;
        info->GetTypeAttr(&attr);
        QStringList out;
        for (std::uint32_t i = 0; i < attr->cVars; ++i) {
            VARDESC *v = nullptr;
            info->GetVarDesc(i, &v);
            com::Bstr name, help;
            info->GetDocumentation(v->memid, name.out(), help.out(), nullptr, nullptr);
            // Each member must be a constant without help text. Its value is read as lVal, a
            // signed 32-bit LONG.
            EXPECT_EQ(v->varkind, VAR_CONST);
            EXPECT_TRUE(help.text().isEmpty());
            out << QString("%1=%2").arg(name.text()).arg(v->lpvarValue->lVal);
            info->ReleaseVarDesc(v);
        }
        info->ReleaseTypeAttr(attr);
        info->Release();
        return out.join(' ');
    };
    // The Failures values are cast to int so they print signed, as lVal does. For example,
    // 0x80040000 prints as -2147221504.
    EXPECT_EQ(constants(1), QString("E_CONNECTFAILED=%1 E_LOGINFAILED=%2 E_NOLINESAVAILABLE=%3 E_NOTCONNECTED=%4 "
                                    "E_ALREADYCONNECTED=%5 E_CONNECTIONERROR=%6 E_INVALIDLINE=%7 E_LINENOTOPEN=%8 "
                                    "E_INVALIDCALLSTATE=%9 E_OPERATIONNOTAVAILABLE=%10")
                                .arg(int(0x80040000)).arg(int(0x80040001)).arg(int(0x80040002)).arg(int(0x80040003))
                                .arg(int(0x80040004)).arg(int(0x80040005)).arg(int(0x80040006)).arg(int(0x80040007))
                                .arg(int(0x80040008)).arg(int(0x80040009)));
    EXPECT_EQ(constants(2), "csNull=0 csDialing=1 csBusy=2 csRingback=3 csOffering=4 csConnected=5 csHold=6 "
                            "csDisconnected=7 csDestroyed=8 csConferenced=9 csRemotePartyChanged=10");
    // The LoginResult values are not consecutive, so each must appear exactly as the library holds
    // it, in library order.
    EXPECT_EQ(constants(3), "vaneLOGIN_OK=0 vaneLOGIN_INVALUSERNAME=-28 vaneLOGIN_INVALIDPASS=-20 "
                            "vaneLOGIN_NOMOREUSERS=-26 vaneLOGIN_INVALIDVERSION=-33 vaneLOGIN_COMPUTERNOTENABLED=-42 "
                            "vaneLOGIN_USERNOTENABLED=-43 vaneLOGIN_INVALIDCOMPUTERNAME=-44 "
                            "vaneLOGIN_DOMAINAUTHFAILED=-45 vaneLOGIN_MISSINGRIGHTS=-48");
    lib->Release();
}

TEST(TypeLibrary, ClassesNameTheirInterfacesAndOnlyApplicationIsCreatable)
{
    ITypeLib *lib = pylonex::typeLibrary();
    // Describes a class as "creatable" or "internal" according to TYPEFLAG_FCANCREATE. It then
    // lists each implemented interface by name, tagged " source" and " default" from its impl-type
    // flags.
    auto classOf = [&](const GUID &clsid) {
        ITypeInfo *info = nullptr;
        EXPECT_EQ(lib->GetTypeInfoOfGuid(clsid, &info), S_OK);
        TYPEATTR *attr = nullptr;
        info->GetTypeAttr(&attr);
        QStringList out{(attr->wTypeFlags & TYPEFLAG_FCANCREATE) ? "creatable" : "internal"};
        for (std::uint32_t i = 0; i < attr->cImplTypes; ++i) {
            HREFTYPE ref = 0;
            std::int32_t flags = 0;
            info->GetRefTypeOfImplType(i, &ref);
            info->GetImplTypeFlags(i, &flags);
            ITypeInfo *iface = nullptr;
            info->GetRefTypeInfo(ref, &iface);
            com::Bstr name;
            iface->GetDocumentation(MEMBERID_NIL, name.out(), nullptr, nullptr, nullptr);
            out << name.text() + ((flags & IMPLTYPEFLAG_FSOURCE) ? " source" : "") +
                       ((flags & IMPLTYPEFLAG_FDEFAULT) ? " default" : "");
            iface->Release();
        }
        info->ReleaseTypeAttr(attr);
        info->Release();
        return out.join(", ");
    };
    // Only Application may be created. It also exposes the event interface as its default source.
    EXPECT_EQ(classOf(CLSID_Application), "creatable, IApplication default, _IApplicationEvents source default");
    EXPECT_EQ(classOf(CLSID_RemoteContact), "internal, IRemoteContact default");
    EXPECT_EQ(classOf(CLSID_Line), "internal, ILine default");
    EXPECT_EQ(classOf(CLSID_Lines), "internal, ILines default");
    EXPECT_EQ(classOf(CLSID_Call), "internal, ICall default");
    EXPECT_EQ(classOf(CLSID_Calls), "internal, ICalls default");

    // Names are found without regard to case and come back as the library spells them.
    OLECHAR name[] = u"onreconnect";
    std::int32_t found = 0;
    // IsName matches without regard to case and writes the library's spelling back into the
    // buffer, which is why the name is held in a writable array.
    ASSERT_EQ(lib->IsName(name, 0, &found), S_OK);
    EXPECT_TRUE(found);
    EXPECT_EQ(QString::fromUtf16(name), "OnReconnect");
    ITypeInfo *infos[4] = {};
    MEMBERID ids[4] = {};
    // On input, count is the capacity of infos and ids; on output, it is the number of matches
    // found.
    std::uint16_t count = 4;
    OLECHAR application[] = u"application";
    ASSERT_EQ(lib->FindName(application, 0, infos, ids, &count), S_OK);
    EXPECT_EQ(count, 3); // ILines.Application, ILine.Application and the class
    // Only the first count entries were filled, and each holds a reference that must be released.
    for (int i = 0; i < count; ++i)
        infos[i]->Release();
    lib->Release();
}

} // namespace
