// Application, Lines, Line, Calls, Call and RemoteContact over a scripted CTI link.
#include "platform/com/ComModule.h"
#include "telephony/com/CApplication.h"
#include "telephony/com/CLines.h"
#include "tests/telephony/com/ComTestSupport.h"
#include "tests/telephony/com/FakeCtiLink.h"
#include "telephony/cti/ECtiCallInfo.h"

#include <gtest/gtest.h>

#include <limits>

using pylonex::CApplication;

namespace {

// Fixture for tests that drive the COM objects over a scripted link instead of a server. SetUp
// makes the Application pick up a FakeCtiLink and scripts its lines. The tests then call Connect
// and, through impl(), inject call and connection events directly.
class Objects : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory must be set before create, because create builds the link from it;
        // FakeCtiLink::last is only valid after create has run.
        CApplication::setLinkFactory(&FakeCtiLink::make);
        ASSERT_EQ(CApplication::create(IID_IApplication, reinterpret_cast<void **>(&app)), S_OK);
        link = FakeCtiLink::last;
        link->lines = {{11, "L-A", "Anna", "20", 0x8}, {12, "L-B", "Bert", "100", 0x48}, {13, "L-C", "Carl", "3", 0, -5}};
    }
    void TearDown() override
    {
        if (app)
            app->Release();
        // Reset so that an Application made outside this fixture gets no fake link.
        CApplication::setLinkFactory(nullptr);
        // Zero locks means every object a test handed out was released again, including calls kept
        // by sinks.
        EXPECT_EQ(com::ComModule::instance().lockCount(), 0);
    }
    void connect()
    {
        ASSERT_EQ(app->Connect(), S_OK);
        // Clearing the log here makes later log checks see only the requests sent by the test
        // body, not CONNECT and the line queries.
        link->log.clear();
    }
    ILine *line(const QString &number) { return lineByNumber(app, number); }
    // The downcast works only because create returned a CApplication. Tests use it to inject
    // events without a link.
    pylonex::CApplication *impl() { return static_cast<pylonex::CApplication *>(app); }
    // The sink formats each event as dispid, call id, state, local number and contact[0], so "555"
    // and "0301234" appear in every expected string. contact[6] comes back as the remote contact's
    // display name.
    CallEvent event(int lineId, int callId, const QString &local = "555", const QString &current = "0301234")
    {
        CallEvent e;
        e.lineId = lineId, e.callId = callId, e.localNumber = local;
        e.contact[0] = current;
        e.contact[6] = "Doe";
        return e;
    }

    EventSink sink; // outlives the Application, which TearDown releases
    IApplication *app = nullptr;
    FakeCtiLink *link = nullptr;
};

TEST_F(Objects, ConnectFailuresCarryTheirTexts)
{
    struct Case {
        int result;
        bool login;
        HRESULT hr;
        QString text;
    };
    // A result of -1 names the server and port, -2 names the user and the password length
    // ("secret" gives 6), and -3 is a plain E_FAIL with no text.
    const Case cases[] = {
        {-1, false, E_CONNECTFAILED, "Connection to pbx on port 7000 failed.\nNotice: Standard port is 7202."},
        {-2, false, E_LOGINFAILED, "Login for User  (Used PW-Length: 0) failed."},
        {-2, true, E_LOGINFAILED, "Login for User ann (Used PW-Length: 6) failed."},
        {-3, false, E_FAIL, ""},
    };
    for (const Case &c : cases) {
        link->connectResult = c.result;
        link->server = "pbx", link->port = 7000;
        if (c.login) {
            com::Bstr user(QStringLiteral("ann")), pass(QStringLiteral("secret"));
            app->SetLogin(user.get(), pass.get());
        }
        // The stale text set before each Connect must not survive it; for -3 the expected text is
        // empty, so Connect clears any earlier text even when it reports none of its own.
        com::reportError(CLSID_Line, "stale", E_FAIL);
        EXPECT_EQ(app->Connect(), c.hr) << c.result;
        EXPECT_EQ(takeErrorText(), c.text) << c.result;
    }
    LoginResult last;
    app->get_LastLoginResult(&last);
    // After these failed Connects, LastLoginResult reads -1.
    EXPECT_EQ(last, -1);
    link->connectResult = 0;
    link->log.clear();
    EXPECT_EQ(app->Connect(), S_OK);
    // A Connect while already connected returns E_FAIL without sending a second CONNECT.
    EXPECT_EQ(app->Connect(), E_FAIL); // already connected: nothing sent
    EXPECT_EQ(link->log, QStringList{"CONNECT"});
}

TEST_F(Objects, LinesAreOrderedByNumberTextAndFoundByTextOrPosition)
{
    ILine *first = nullptr;
    // Before Connect there are no lines, so FirstLine fails with the invalid-line error and its
    // text.
    EXPECT_EQ(app->get_FirstLine(&first), E_INVALIDLINE);
    EXPECT_EQ(takeErrorText(), "Line is not valid.");
    connect();
    ILines *lines = nullptr;
    ASSERT_EQ(app->get_Lines(&lines), S_OK);
    LONG count = 0;
    lines->get_Count(&count);
    EXPECT_EQ(count, 2); // the line whose details failed is missing

    struct Case {
        VARIANT index;
        HRESULT hr;
        LONG lineId;
    };
    BSTR two = com::bstrFromQString("2");
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BSTR | VT_BYREF, byRef.pbstrVal = &two;
    // A text index matches a line's number exactly, so "2" finds nothing. A number is a 1-based
    // position in number-text order ("100" before "20"), so 1 gives 12, 2 gives 11, 3 fails, and 0
    // gives the first line. A referenced text "2" converts to position 2.
    Case cases[] = {{variantOf("20"), S_OK, 11},  {variantOf("100"), S_OK, 12}, {variantOf("2"), E_FAIL, 0},
                    {variantOf(LONG(1)), S_OK, 12}, {variantOf(LONG(0)), S_OK, 12}, {variantOf(LONG(2)), S_OK, 11},
                    {variantOf(LONG(3)), E_FAIL, 0}, {byRef, S_OK, 11}};
    for (Case &c : cases) {
        ILine *l = nullptr;
        EXPECT_EQ(lines->get_Item(c.index, &l), c.hr);
        LONG id = 0;
        if (l) {
            l->get_ID(&id);
            l->Release();
        }
        EXPECT_EQ(id, c.lineId);
        // Only the plain text cases own a string; byRef has VT_BSTR|VT_BYREF and its string is
        // freed separately below.
        if (c.index.vt == VT_BSTR)
            VariantClear(&c.index);
    }
    SysFreeString(two);

    IUnknown *unk = nullptr;
    ASSERT_EQ(lines->get__NewEnum(&unk), S_OK);
    IEnumVARIANT *en = nullptr;
    unk->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void **>(&en));
    unk->Release();
    VARIANT items[3];
    ULONG got = 0;
    // Asking for three items when two remain gives S_FALSE with got set to 2.
    EXPECT_EQ(en->Next(3, items, &got), S_FALSE);
    ASSERT_EQ(got, 2u);
    QStringList numbers;
    for (ULONG i = 0; i < got; ++i) {
        ILine *l = nullptr;
        items[i].pdispVal->QueryInterface(IID_ILine, reinterpret_cast<void **>(&l));
        BSTR n = nullptr;
        l->get_Number(&n);
        numbers << bstrText(n);
        l->Release();
        VariantClear(&items[i]);
    }
    en->Release();
    // The enumerator follows the same text order as Item, so "100" precedes "20".
    EXPECT_EQ(numbers, (QStringList{"100", "20"}));

    // The later line with bit 0x8 is the first line; 0x40 makes the second.
    ASSERT_EQ(app->get_FirstLine(&first), S_OK);
    LONG id = 0;
    first->get_ID(&id);
    EXPECT_EQ(id, 12);
    first->Release();
    ILine *second = nullptr;
    ASSERT_EQ(app->get_SecondLine(&second), S_OK);
    second->Release();
    lines->Release();
}

// Lines.Item answers one argument alike through its slot and through Invoke:
// a reference to a text or a number is a position when it converts to one.
TEST_F(Objects, LinesItemAnswersAlikeThroughItsSlotAndThroughInvoke)
{
    connect();
    ILines *lines = nullptr;
    ASSERT_EQ(app->get_Lines(&lines), S_OK);
    BSTR text201 = com::bstrFromQString("201"), text2 = com::bstrFromQString("2"), text20 = com::bstrFromQString("20");
    double two = 2.0;
    VARIANT inner = variantOf(QStringLiteral("201")), inner20 = variantOf(QStringLiteral("20"));
    // Builds a VARIANT of the given type through a setter, since a union member other than the
    // first cannot be set in an aggregate initialiser.
    const auto make = [](VARTYPE vt, auto set) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        set(v);
        return v;
    };
    struct Case {
        const char *name;
        VARIANT index;
        HRESULT hr;
        LONG lineId;
    };
    const Case cases[] = {
        // No number and no text: the conversion's own error.
        {"nan", make(VT_R8, [](VARIANT &v) { v.dblVal = std::numeric_limits<double>::quiet_NaN(); }),
         DISP_E_TYPEMISMATCH, 0},
        {"plus-infinity", make(VT_R8, [](VARIANT &v) { v.dblVal = std::numeric_limits<double>::infinity(); }),
         DISP_E_OVERFLOW, 0},
        {"minus-infinity", make(VT_R8, [](VARIANT &v) { v.dblVal = -std::numeric_limits<double>::infinity(); }),
         DISP_E_OVERFLOW, 0},
        {"ref-text-201", make(VT_BSTR | VT_BYREF, [&](VARIANT &v) { v.pbstrVal = &text201; }), E_FAIL, 0},
        {"ref-text-2", make(VT_BSTR | VT_BYREF, [&](VARIANT &v) { v.pbstrVal = &text2; }), S_OK, 11},
        {"ref-text-20", make(VT_BSTR | VT_BYREF, [&](VARIANT &v) { v.pbstrVal = &text20; }), E_FAIL, 0},
        {"ref-number-2", make(VT_R8 | VT_BYREF, [&](VARIANT &v) { v.byref = &two; }), S_OK, 11},
        {"ref-variant-text-201", make(VT_VARIANT | VT_BYREF, [&](VARIANT &v) { v.pvarVal = &inner; }), E_FAIL, 0},
        {"ref-variant-text-20", make(VT_VARIANT | VT_BYREF, [&](VARIANT &v) { v.pvarVal = &inner20; }), E_FAIL, 0},
        {"empty", make(VT_EMPTY, [](VARIANT &) {}), S_OK, 12},
        {"null", make(VT_NULL, [](VARIANT &) {}), DISP_E_TYPEMISMATCH, 0},
    };
    // Returns 0 for a null pointer or an object without ILine, so failing cases compare against
    // lineId 0.
    const auto idOf = [](IDispatch *d) {
        LONG id = 0;
        ILine *l = nullptr;
        if (d && SUCCEEDED(d->QueryInterface(IID_ILine, reinterpret_cast<void **>(&l)))) {
            l->get_ID(&id);
            l->Release();
        }
        return id;
    };
    for (const Case &c : cases) {
        ILine *bySlot = nullptr;
        EXPECT_EQ(lines->get_Item(c.index, &bySlot), c.hr) << c.name;
        EXPECT_EQ(idOf(bySlot), c.lineId) << c.name;
        if (bySlot)
            bySlot->Release();
        VARIANT result;
        // The same index through IDispatch must give the same HRESULT and line as the direct slot.
        EXPECT_EQ(invokeByName(lines, "Item", {c.index}, &result), c.hr) << c.name;
        EXPECT_EQ(idOf(result.vt == VT_DISPATCH ? result.pdispVal : nullptr), c.lineId) << c.name;
        VariantClear(&result);
    }
    // Where a number is asked for, NaN is refused as infinity is.
    VARIANT args[] = {variantOf(QStringLiteral("pbx")),
                      make(VT_R8, [](VARIANT &v) { v.dblVal = std::numeric_limits<double>::quiet_NaN(); })};
    VARIANT result;
    // The NaN port is refused with the overflow error, and the link's port stays 0, so the server
    // setting never reached the link.
    EXPECT_EQ(invokeByName(app, "SetServer", {args[0], args[1]}, &result), DISP_E_OVERFLOW);
    EXPECT_EQ(link->port, 0);
    // The referenced VARIANTs and strings belong to this test, so they are freed here, after the
    // last case has used them.
    VariantClear(&args[0]);
    VariantClear(&inner);
    VariantClear(&inner20);
    SysFreeString(text201);
    SysFreeString(text2);
    SysFreeString(text20);
    lines->Release();
}

TEST_F(Objects, OpenAndCloseSendOnceAndMapFailures)
{
    connect();
    ILine *l = line("20");
    // Close on a line never opened succeeds and sends nothing. The second Open and the second
    // Close are no-ops too, so the log shows one request of each.
    EXPECT_EQ(l->Close(), S_OK); // never opened: nothing sent
    EXPECT_EQ(l->Open(), S_OK);
    EXPECT_EQ(l->Open(), S_OK);
    EXPECT_EQ(l->Close(), S_OK);
    EXPECT_EQ(l->Close(), S_OK);
    // Open sends LINENEWCALLS right after LINEOPEN.
    EXPECT_EQ(link->log, (QStringList{"LINEOPEN 11", "LINENEWCALLS 11", "LINECLOSE 11"}));

    struct Case {
        int result;
        HRESULT hr;
        QString text;
    };
    // Known negatives map to named errors with texts. Any other value is returned as it is, with
    // its 32-bit hex in the text, so -7 shows as 0xfffffff9.
    const Case cases[] = {
        {LINEERR_OPERATIONUNAVAIL, E_OPERATIONNOTAVAILABLE, "Operation not available or not permitted."},
        {-22, E_INVALIDLINE, "Line is not valid."},
        {-1, E_CONNECTIONERROR, "Connection error. Couldn't communicate with TapiServer."},
        {-7, -7, "Unhandled Error 0xfffffff9"},
        {5, 5, "Unhandled Error 0x5"},
    };
    for (const Case &c : cases) {
        link->results["LINEOPEN"] = c.result;
        EXPECT_EQ(l->Open(), c.hr);
        EXPECT_EQ(takeErrorText(), c.text);
        link->results["LINESWAPHOLD"] = c.result;
        // SwapHold treats any positive result as success; non-positive results map as they do for
        // Open.
        EXPECT_EQ(l->SwapHold(), c.result > 0 ? S_OK : c.hr);
    }
    link->log.clear();
    link->results["LINEOPEN"] = 0;
    // None of the failed Opens marked the line open, so this Open sends LINEOPEN again.
    EXPECT_EQ(l->Open(), S_OK); // still closed after the failures
    EXPECT_EQ(link->log.first(), "LINEOPEN 11");
    l->Release();
}

TEST_F(Objects, MakeCallCreatesAProvisionalCallThatTheFirstNewIdReplaces)
{
    connect();
    ILine *l = line("20");
    ICall *call = nullptr;
    com::Bstr number(QStringLiteral("0301234"));
    EXPECT_EQ(l->MakeCall(number.get(), &call), E_LINENOTOPEN);
    EXPECT_EQ(takeErrorText(), "Line is not open.");
    l->Open();
    link->results["LINEMAKECALL"] = 0;
    // Here 0 is the request's result, and MakeCall still returns a call. Its ID is 0 and its state
    // csNull until an event names it.
    ASSERT_EQ(l->MakeCall(number.get(), &call), S_OK);
    // The trailing 1 follows the number in the request.
    EXPECT_EQ(link->log.last(), "LINEMAKECALL 11 0301234 1");
    LONG id = -5;
    Callstate state = csHold;
    call->get_ID(&id);
    call->get_State(&state);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(state, csNull);
    BSTR current = nullptr;
    call->get_CurrentNumber(&current);
    EXPECT_EQ(bstrText(current), "0301234");

    impl()->onCallEvent(csDialing, event(11, 77));
    ICalls *calls = nullptr;
    l->get_Calls(&calls);
    LONG count = 0;
    calls->get_Count(&count);
    EXPECT_EQ(count, 1);
    ICall *now = nullptr;
    calls->get_Item(1, &now);
    now->get_ID(&id);
    EXPECT_EQ(id, 77);
    now->Release();
    calls->Release();
    call->Release();

    link->results["LINEMAKECALL"] = -1;
    EXPECT_EQ(l->MakeCall(number.get(), &call), E_CONNECTIONERROR);
    EXPECT_EQ(takeErrorText(), "Connection error. Couldn't communicate with TapiServer.");
    link->results["LINEMAKECALL"] = -5;
    // An unmapped negative result is returned unchanged, and the text names the number dialled.
    EXPECT_EQ(l->MakeCall(number.get(), &call), -5);
    EXPECT_EQ(takeErrorText(), "Call to 0301234 could not be created.");
    l->Release();
}

TEST_F(Objects, CallOperationsMapTheirResults)
{
    connect();
    ILine *l = line("20");
    l->Open();
    impl()->onCallEvent(csOffering, event(11, 5));
    ICalls *calls = nullptr;
    l->get_Calls(&calls);
    ICall *call = nullptr;
    calls->get_Item(1, &call);
    calls->Release();

    struct Op {
        const char *request;
        const char *name;
        // A plain function pointer allows only captureless lambdas, which is why target below is
        // static.
        HRESULT (*run)(ICall *);
        const char *wrongState;
    };
    static com::Bstr target(QStringLiteral("42"));
    const Op ops[] = {
        {"LINEANSWERCALL", "Answer", [](ICall *c) { return c->Answer(); }, nullptr},
        {"LINEDROPCALL", "Hangup", [](ICall *c) { return c->Hangup(); }, nullptr},
        {"LINEMERGECALLS", "MergeCall", [](ICall *c) { return c->MergeCall(); }, nullptr},
        {"LINEREDIRECTCALL", "RedirectTo", [](ICall *c) { return c->RedirectTo(target.get()); },
         "Call has wrong state for RedirecTo()."},
        {"LINESWAPHOLD", "Unhold", [](ICall *c) { return c->Unhold(); }, "Call has wrong state for Unhold()."},
        {"LINECONFERENCE", "StartCallRecording", [](ICall *c) { return c->StartCallRecording(); }, nullptr},
    };
    // Each operation treats a positive result (3) as S_OK. The invalid-call-state result maps to
    // E_INVALIDCALLSTATE with a text only for RedirectTo and Unhold. The other operations return
    // the raw code with "<name> Error 0x8000001c".
    for (const Op &op : ops) {
        link->results[op.request] = 3;
        EXPECT_EQ(op.run(call), S_OK) << op.name;
        link->results[op.request] = LINEERR_INVALCALLSTATE;
        if (op.wrongState) {
            EXPECT_EQ(op.run(call), E_INVALIDCALLSTATE) << op.name;
            EXPECT_EQ(takeErrorText(), op.wrongState);
        } else {
            EXPECT_EQ(op.run(call), LINEERR_INVALCALLSTATE) << op.name;
            EXPECT_EQ(takeErrorText(), QString(op.name) + " Error 0x8000001c");
        }
        link->results[op.request] = LINEERR_OPERATIONUNAVAIL;
        EXPECT_EQ(op.run(call), E_OPERATIONNOTAVAILABLE);
        link->results[op.request] = -22;
        EXPECT_EQ(op.run(call), E_INVALIDLINE);
        link->results[op.request] = -1;
        EXPECT_EQ(op.run(call), E_CONNECTIONERROR);
        EXPECT_EQ(takeErrorText(), "Connection error. Couldn't communicate with TapiServer.");
    }
    // The request lines show the formats: RedirectTo sends call id, target and 1; Unhold sends
    // LINESWAPHOLD; StartCallRecording sends LINECONFERENCE with an empty field and 0.
    EXPECT_TRUE(link->log.contains("LINEREDIRECTCALL 11 5 42 1"));
    EXPECT_TRUE(link->log.contains("LINESWAPHOLD 11 5"));
    EXPECT_TRUE(link->log.contains("LINECONFERENCE 11  0"));
    call->Release();
    l->Release();
}

TEST_F(Objects, CallEventsReachSinksOnlyForOpenedLines)
{
    connect();
    advise(app, &sink);
    // Events on a line not opened through this Application reach no sink.
    impl()->onCallEvent(csOffering, event(11, 5)); // line not opened
    EXPECT_TRUE(sink.seen.isEmpty());
    ILine *l = line("20");
    l->Open();
    ICalls *calls = nullptr;
    l->get_Calls(&calls);
    LONG count = -1;
    calls->get_Count(&count);
    EXPECT_EQ(count, 0);

    // Static so the sink's lambda needs no capture. The first call is AddRef'd so it outlives its
    // removal from Calls.
    static ICall *kept = nullptr;
    sink.onCall = [](ICall *c) {
        if (!kept) {
            c->AddRef();
            kept = c;
        }
    };
    impl()->onCallEvent(csOffering, event(11, 5));
    impl()->onCallEvent(csConnected, event(11, 5));
    impl()->onCallEvent(csDestroyed, event(11, 5));
    // An unknown id with csDestroyed still creates a call, fires the event and removes the call,
    // so "3 9 8" is seen.
    impl()->onCallEvent(csDestroyed, event(11, 9)); // never seen: created, announced, removed
    EXPECT_EQ(sink.seen, (QStringList{"7 5 4 555 0301234", "2 5 5 555 0301234", "3 5 8 555 0301234",
                                      "3 9 8 555 0301234"}));
    // Destroyed calls leave the collection, so Count is 0 and Item(1) fails.
    calls->get_Count(&count);
    EXPECT_EQ(count, 0);
    ICall *none = nullptr;
    EXPECT_EQ(calls->get_Item(1, &none), E_FAIL);
    // A call kept after its end still answers with its last values.
    Callstate state = csNull;
    kept->get_State(&state);
    EXPECT_EQ(state, csDestroyed);
    BSTR name = nullptr;
    IRemoteContact *contact = nullptr;
    kept->get_RemoteContact(&contact);
    contact->get_DisplayName(&name);
    EXPECT_EQ(bstrText(name), "Doe");
    contact->Release();
    kept->Release();
    kept = nullptr;
    sink.onCall = nullptr;

    sink.seen.clear();
    impl()->onCallEvent(csOffering, event(11, 6));
    // The three connection events carry dispids 13, 12 and 10. The disconnect also empties Calls,
    // so call 6 is gone afterwards.
    impl()->notifyDisconnect();
    impl()->fireReconnect();
    impl()->fireNewUserMessage();
    EXPECT_EQ(sink.seen, (QStringList{"7 6 4 555 0301234", "13", "12", "10"}));
    calls->get_Count(&count);
    EXPECT_EQ(count, 0);
    calls->Release();
    l->Release();
}

// The first sink drops the client's last reference inside the event: the
// Application lives until the event has reached every sink.
TEST_F(Objects, ReleasingTheApplicationInsideAnEventStillReachesTheNextSink)
{
    // Each pair names the dispid a sink records and the member that fires it. Each round recreates
    // the Application, which the previous round released.
    const std::pair<const char *, void (CApplication::*)()> events[] = {
        {"13", &CApplication::notifyDisconnect},
        {"10", &CApplication::fireNewUserMessage},
        {"12", &CApplication::fireReconnect},
    };
    for (const auto &[dispid, fire] : events) {
        if (!app) {
            ASSERT_EQ(CApplication::create(IID_IApplication, reinterpret_cast<void **>(&app)), S_OK);
        }
        EventSink releasing, second;
        // Dropping the last reference here means the Application would be destroyed during its own
        // fire call unless it holds itself until every sink is called.
        releasing.onEvent = [this] {
            if (app)
                app->Release();
            app = nullptr;
        };
        advise(app, &releasing);
        advise(app, &second);
        CApplication *target = impl();
        (target->*fire)();
        EXPECT_EQ(app, nullptr) << dispid;
        EXPECT_EQ(releasing.seen, QStringList{dispid});
        EXPECT_EQ(second.seen, QStringList{dispid});
        // A refs count of 1 means the Application gave back its own reference on the second sink
        // when it was destroyed.
        EXPECT_EQ(second.refs, 1u) << dispid; // released with the Application
    }
}

TEST_F(Objects, ARecordWithoutDisplayNameShowsFirstAndLastName)
{
    connect();
    ILine *l = line("20");
    l->Open();
    ECtiCallInfo info;
    info.lineId = 11, info.callId = 3, info.outbound = 7, info.localNumber = "555";
    // The single byte in the record reads back as the ü in the expected UTF-8 text.
    info.remoteContact[ERemoteContactData::FirstName] = "J\xfcrgen";
    info.remoteContact[ERemoteContactData::LastName] = "Muster";
    info.remoteContact[ERemoteContactData::CurrentNumberSC] = "0301234";
    // Without a display name, the call and its remote contact both join first and last name with a
    // space.
    impl()->onCallEvent(csOffering, callEventOf(info));
    ICalls *calls = nullptr;
    l->get_Calls(&calls);
    ICall *call = nullptr;
    ASSERT_EQ(calls->get_Item(1, &call), S_OK);
    BSTR text = nullptr;
    call->get_DisplayName(&text);
    EXPECT_EQ(bstrText(text), QString::fromUtf8("Jürgen Muster"));
    LONG outbound = 0;
    call->get_OutBound(&outbound);
    // An outbound value of 7 reads back as 1.
    EXPECT_EQ(outbound, 1);
    IRemoteContact *contact = nullptr;
    call->get_RemoteContact(&contact);
    contact->get_DisplayName(&text);
    EXPECT_EQ(bstrText(text), QString::fromUtf8("Jürgen Muster"));
    contact->get_LastName(&text);
    EXPECT_EQ(bstrText(text), "Muster");
    contact->Release();
    call->Release();
    calls->Release();
    l->Release();
}

TEST_F(Objects, CallsAreOrderedByUnsignedIdAndOneIdStaysOnItsFirstLine)
{
    connect();
    ILine *a = line("20"), *b = line("100");
    a->Open();
    b->Open();
    impl()->onCallEvent(csOffering, event(11, -2));
    impl()->onCallEvent(csOffering, event(11, 5));
    impl()->onCallEvent(csOffering, event(12, 5));
    ICalls *calls = nullptr;
    a->get_Calls(&calls);
    ICall *first = nullptr;
    calls->get_Item(1, &first);
    LONG id = 0;
    first->get_ID(&id);
    EXPECT_EQ(id, 5);
    first->Release();
    calls->Release();
    b->get_Calls(&calls);
    LONG count = -1;
    calls->get_Count(&count);
    EXPECT_EQ(count, 0);
    calls->Release();
    a->Release();
    b->Release();
}

TEST_F(Objects, ObjectsKeptAfterTheApplicationAnswerWithoutTouchingIt)
{
    connect();
    ILine *l = line("20");
    l->Open();
    impl()->onCallEvent(csOffering, event(11, 5));
    ICalls *calls = nullptr;
    l->get_Calls(&calls);
    ICall *call = nullptr;
    calls->get_Item(1, &call);
    calls->Release();
    ILines *lines = nullptr;
    app->get_Lines(&lines);
    app->Release();
    app = nullptr;
    // The objects still held keep the module locked after the Application is gone.
    EXPECT_GT(com::ComModule::instance().lockCount(), 0);

    // Operations that need the Application fail with the connection error and a text. Getters that
    // read only the object's own values, such as ID and Name, still succeed.
    EXPECT_EQ(call->Answer(), E_CONNECTIONERROR);
    EXPECT_EQ(takeErrorText(), "Invalid application object.");
    LONG id = 0;
    EXPECT_EQ(call->get_ID(&id), S_OK);
    // Open succeeds without sending because the line is still flagged open; Close needs the
    // Application and fails with its own spelling of the text.
    EXPECT_EQ(l->Open(), S_OK); // still flagged open
    EXPECT_EQ(l->Close(), E_CONNECTIONERROR);
    EXPECT_EQ(takeErrorText(), "Invalid Applicationobject.");
    BSTR text = nullptr;
    EXPECT_EQ(l->get_DisplayName(&text), E_CONNECTIONERROR);
    EXPECT_EQ(l->get_Name(&text), S_OK);
    EXPECT_EQ(bstrText(text), "L-A");
    IApplication *back = nullptr;
    EXPECT_EQ(lines->get_Application(&back), E_CONNECTIONERROR);
    ILine *again = nullptr;
    VARIANT first = variantOf(LONG(1));
    EXPECT_EQ(lines->get_Item(first, &again), S_OK);
    EXPECT_EQ(again->Open(), E_CONNECTIONERROR); // line 100, never opened
    again->Release();
    ICalls *detached = nullptr;
    EXPECT_EQ(l->get_Calls(&detached), S_OK);
    detached->Release();
    call->Release();
    lines->Release();
    l->Release();
}

TEST_F(Objects, MakeCallOnALineWhoseEntryWasTakenOverFailsCleanly)
{
    link->lines = {{11, "L-A", "Anna", "20", 0x8}, {12, "L-B", "Bert", "20", 0}};
    connect();
    ILine *first = nullptr;
    ASSERT_EQ(app->get_FirstLine(&first), S_OK);
    first->Open();
    ICall *call = nullptr;
    com::Bstr number(QStringLiteral("5"));
    // MakeCall fails with E_FAIL and the creation text and leaves the out pointer null.
    EXPECT_EQ(first->MakeCall(number.get(), &call), E_FAIL);
    EXPECT_EQ(takeErrorText(), "Call to 5 could not be created.");
    EXPECT_EQ(call, nullptr);
    first->Release();
}

TEST_F(Objects, UserMessagesAndDispose)
{
    link->userMessageId = 8, link->userMessage = "hello", link->messageCount = 3;
    BSTR text = nullptr;
    // No Connect happens first. The fetched message is deleted at the server by its id, 8.
    EXPECT_EQ(app->GetNextUserMessage(&text), S_OK);
    EXPECT_EQ(bstrText(text), "hello");
    EXPECT_EQ(link->log.last(), "DELETEUSERMESSAGE 8");
    link->results["GETNEXTUSERMESSAGE"] = -1;
    com::reportError(CLSID_Line, "stale", E_FAIL);
    // With -1 the call fails with E_FAIL and clears the stale text instead of leaving it.
    EXPECT_EQ(app->GetNextUserMessage(&text), E_FAIL);
    EXPECT_EQ(takeErrorText(), "");
    LONG count = 0;
    EXPECT_EQ(app->get_UserMessageCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(app->Dispose(), S_OK);
    // UserMessageCount still succeeds after Dispose.
    EXPECT_EQ(app->get_UserMessageCount(&count), S_OK);
}

} // namespace
