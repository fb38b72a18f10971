// Every member of Lines, Line, Calls, Call and RemoteContact: its vtable slot equals Invoke by name.
#include "telephony/com/CApplication.h"
#include "telephony/com/CCall.h"
#include "telephony/com/CCalls.h"
#include "telephony/com/CLine.h"
#include "telephony/com/CLines.h"
#include "telephony/com/CRemoteContact.h"
#include "tests/telephony/com/AbiCheck.h"
#include "tests/telephony/com/FakeCtiLink.h"

using namespace abicheck;
using pylonex::CApplication;

namespace {

// The factory is set before create so that the Application's link is a FakeCtiLink, and last is
// read right after create, while it is still that link.
class Abi : public ::testing::Test {
protected:
    void SetUp() override
    {
        CApplication::setLinkFactory(&FakeCtiLink::make);
        ASSERT_EQ(CApplication::create(IID_IApplication, reinterpret_cast<void **>(&app)), S_OK);
        link = FakeCtiLink::last;
        link->lines = {{11, "L-A", "Anna", "20", 0x8}, {12, "L-B", "Bert", "100", 0}};
        ASSERT_EQ(app->Connect(), S_OK);
        app->get_Lines(&lines);
        VARIANT key = variantOf("20");
        lines->get_Item(key, &line);
        // The key owns its BSTR, so it is cleared once get_Item has used it.
        VariantClear(&key);
    }
    void TearDown() override
    {
        // Releases happen in reverse order of acquisition, and the factory is unset last.
        line->Release();
        lines->Release();
        app->Release();
        CApplication::setLinkFactory(nullptr);
    }
    IApplication *app = nullptr;
    ILines *lines = nullptr;
    ILine *line = nullptr;
    FakeCtiLink *link = nullptr;
};

TEST_F(Abi, LinesAndLine)
{
    check(lines, {getObject<IApplication>("Application", 7), getLong("Count", 8),
                  getObject<ILine>("Item", 9, {variantOf("20")}), getObject<IUnknown>("_NewEnum", 10)});
    // Each of these requests gets its own nonzero result, so the checked members run on scripted
    // outcomes other than the default 0.
    link->results = {{"LINEOPEN", 7}, {"LINESWAPHOLD", -31}, {"LINEMERGECALLS", -32}, {"SENDUSERMESSAGE", -33},
                     {"LINEGETACTIVECALL", -34}};
    // These Bstrs stay alive through check, which passes their raw pointers.
    com::Bstr number(QStringLiteral("0301")), text(QStringLiteral("hi"));
    check(line, {method("Open", 7), method("Close", 8), getObject<ICall>("MakeCall", 9, {variantOf("0301")}),
                 method("SwapHold", 10), method("MergeCalls", 11), methodText("SendMessage", 12, text.get()),
                 getObject<ICall>("ActiveCall", 13), getObject<IApplication>("Application", 14),
                 getObject<ICalls>("Calls", 15), getText("DisplayName", 16), getLong("ID", 17), getText("Name", 18),
                 getText("Number", 19)});
}

TEST_F(Abi, CallsCallAndRemoteContact)
{
    line->Open();
    CallEvent e;
    e.lineId = 11, e.callId = 5, e.outbound = true, e.localNumber = "555", e.redirectingNumber = "r9";
    int i = 0;
// Fills each contact field with its own name, in the order of PYLONEX_CONTACT_FIELDS, so a
// getter's text names the field it read.
#define PYLONEX_NAME(name) e.contact[std::size_t(i++)] = #name;
    PYLONEX_CONTACT_FIELDS(PYLONEX_NAME)
#undef PYLONEX_NAME
    static_cast<CApplication *>(app)->onCallEvent(csOffering, e);
    ICalls *calls = nullptr;
    line->get_Calls(&calls);
    // Index 1 is the offered call, the only one on the line.
    check(calls, {getLong("Count", 7), getObject<ICall>("Item", 8, {variantOf(LONG(1))}),
                  getObject<IUnknown>("_NewEnum", 9)});
    ICall *call = nullptr;
    calls->get_Item(1, &call);
    // Scripted results for the call-level requests, each distinct.
    link->results = {{"LINEANSWERCALL", -41}, {"LINEDROPCALL", -42}, {"LINEMERGECALLS", -32},
                     {"LINEREDIRECTCALL", -43}, {"LINESWAPHOLD", -31}, {"LINECONFERENCE", -44}};
    com::Bstr to(QStringLiteral("42"));
    check(call, {method("Answer", 7), method("Hangup", 8), method("MergeCall", 9),
                 methodText("RedirectTo", 10, to.get()), method("Unhold", 11), getText("CurrentNumber", 12),
                 getText("DisplayName", 13), getLong("ID", 14), getObject<ILine>("ParentLine", 15),
                 getObject<IRemoteContact>("RemoteContact", 16), getLong("State", 17), getText("LocalNumber", 18),
                 getLong("OutBound", 19), method("StartCallRecording", 20), getText("RedirectingNumber", 21)});
    IRemoteContact *contact = nullptr;
    call->get_RemoteContact(&contact);
    std::vector<Row> rows;
    // The contact's members take consecutive slots from 7, in the same macro order as the fields.
    int index = 7;
#define PYLONEX_ROW(name) rows.push_back(getText(#name, index++));
    PYLONEX_CONTACT_FIELDS(PYLONEX_ROW)
#undef PYLONEX_ROW
    check(contact, rows);
    // Each getter gives its own field.
    BSTR text = nullptr;
    contact->get_Custom9(&text);
    // "Custom9" comes from the macro fill above.
    EXPECT_EQ(bstrText(text), "Custom9");
    contact->Release();
    call->Release();
    calls->Release();
}

} // namespace
