// VaneCtiConnection against the fake server: exact request lines, reply matching, failures, events.
#include "telephony/cti/VaneCTIApp.h"

#include "telephony/cti/ECtiAbsentState.h"
#include "telephony/cti/ECtiCallInfo.h"
#include "telephony/cti/ECtiLineProps.h"
#include "telephony/cti/ECtiUserProps.h"
#include "telephony/cti/EMessageUserUser.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "telephony/util/ESysUtil.h"
#include "tests/fakes/cti/ReferenceDes.h"
#include "tests/telephony/cti/CtiTestSupport.h"
#include "tests/telephony/cti/RowName.h"

#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Fields = FakeCtiServer::Fields;

// Records every handler call as one text.
class RecordingApp : public VaneCTIApp {
public:
    using VaneCTIApp::VaneCTIApp;
    // Each handler appends one text, in the order the connection delivers events, so a test can
    // compare the whole sequence at once.
    std::vector<std::string> calls;

    // Records the call id, local number and the remote contact's display name. In the events test
    // the contact carries only FirstName and LastName, yet the expected display name is "Anna
    // B\xE4rg".
    void CallOffering(const ECtiCallInfo &i) override
    {
        calls.push_back("CallOffering " + std::to_string(i.callId) + " " + i.localNumber + " " +
                        i.remoteContact[ERemoteContactData::DisplayName]);
    }
    // Each of these two records only the call id.
    void CallDestroyed(const ECtiCallInfo &i) override { calls.push_back("CallDestroyed " + std::to_string(i.callId)); }
    void OnCallConferenced(const ECtiCallInfo &i) override { calls.push_back("Conferenced " + std::to_string(i.callId)); }
    void LineStateChanged(const ECtiLineProps &p) override
    {
        calls.push_back("LineStateChanged " + std::to_string(p.lineId) + " " + p.lineName);
    }
    void UserPropsChanged(const ECtiUserProps &p) override
    {
        calls.push_back("UserPropsChanged " + std::to_string(p.userRights));
    }
    // The seven numbers are joined with no separator, so the values 1 to 7 give "RequestComplete
    // 1234567". This only reads back unambiguously while every value is a single digit.
    void OnLineRequestComplete(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                               std::int32_t e, std::int32_t f, std::int32_t g) override
    {
        calls.push_back("RequestComplete " + std::to_string(a) + std::to_string(b) + std::to_string(c) +
                        std::to_string(d) + std::to_string(e) + std::to_string(f) + std::to_string(g));
    }
    // Like OnLineRequestComplete: five single-digit values give "CallState 12345".
    void OnLineCallState(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                         std::int32_t e) override
    {
        calls.push_back("CallState " + std::to_string(a) + std::to_string(b) + std::to_string(c) +
                        std::to_string(d) + std::to_string(e));
    }
    // Only some of the arguments are kept. PANLINK is recorded by its length rather than its text,
    // so the events test can check how much of a 1200-character field arrives (998) without
    // spelling it out. The contact contributes FirstName and DisplayName, separated by '/'.
    void OnLineCallInfo(std::int32_t line, std::int32_t call, std::int32_t, std::int32_t,
                        const char *pan, const char *msn, const char *, const char *, const char *,
                        const char *, std::int32_t, std::int32_t, const char *panName,
                        const char *, const char *, const char *, const char *, const char *,
                        const char *panLink, const char *, const ERemoteContactData &c) override
    {
        calls.push_back("CallInfo " + std::to_string(line) + " " + std::to_string(call) + " " + pan +
                        " " + msn + " " + panName + " " + std::to_string(std::string(panLink).size()) +
                        " " + c[ERemoteContactData::FirstName] + "/" +
                        c[ERemoteContactData::DisplayName]);
    }
    // dateFrom is cast to int, keeping whole days only, so a date at midnight records as its plain
    // day count (38051 in the events test).
    void OnNewAbsentState(std::int32_t line, ECtiAbsentState *s) override
    {
        calls.push_back("Absent " + std::to_string(line) + " " + s->userName + " " +
                        std::to_string(static_cast<int>(s->dateFrom)) + " " + s->message);
    }
    // The line, the state number, the user and the display text, separated by spaces.
    void OnNewOnlineState(std::int32_t line, std::int32_t state, const char *user,
                          const char *display) override
    {
        calls.push_back("Online " + std::to_string(line) + " " + std::to_string(state) + " " + user +
                        " " + display);
    }
    void OnNewUserMessageEvent() override { calls.push_back("NewUserMessage"); }
};

// Fixture with a fake server and a recording application. No connection is opened in SetUp, so
// tests that need "not connected" get it by default and the others call Open.
class CtiConnectionTest : public ::testing::Test {
protected:
    // A failed Start aborts SetUp, and gtest then skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(fake.Start());
        // NoReplyAndNotConnected lowers this to 200 ms, so that refused waits end quickly.
        app.m_dwCtiTimeout = 20000; // ends as soon as the reply is in
        app.SetServer(fake.Address().c_str(), fake.Port());
    }

    // As the COM object does before it goes: no connection thread may call into
    // the application while it is being destroyed.
    void TearDown() override { app.Disconnect(nullptr, 1, nullptr); }

    // Opens the TCP connection without the logon. Events pushed before the fake
    // has accepted it would reach nobody.
    void Open()
    {
        // The qualified call runs Vane's own Connect rather than VaneCTIApp's. No
        // GETSERVERVERSION, SETCLIENTAUTH or LOGIN reaches the transcript, and fake.Lines() holds
        // only what the test sends; HandshakeAndLoginLines relies on this when it expects exactly
        // three lines.
        ASSERT_EQ(app.Vane::Connect(fake.Address().c_str(), fake.Port(), nullptr, nullptr, 0, 0), 0);
        // Waits until the fake counts one accepted connection, for up to 20000 ms.
        ASSERT_TRUE(fake.WaitForConnections(1, 20000));
    }

    // Returns an empty string when nothing was written, so a call that sent no request fails the
    // comparison instead of reading past an empty vector.
    std::string LastLine()
    {
        const auto lines = fake.Lines();
        return lines.empty() ? std::string() : lines.back();
    }

    QCoreApplication &qapp = ctitest::App(); // before the application object: its window needs it
    // Members are built in declaration order and destroyed in reverse. The hives and settings
    // therefore exist before app and outlive it.
    ctitest::PrivateHives hives;
    EServerSettings settings;
    FakeCtiServer fake;
    // A RecordingApp, so that pushed events land in calls.
    RecordingApp app{&settings};
};

// Builds the exact line a request should produce. The ID goes through the fake's own Number
// formatter, so expected and actual IDs are written the same way.
std::string Request(const std::string &name, const std::string &fields, std::uint32_t id)
{
    return "<CTICMD><REQUEST>" + name + "</REQUEST>" + fields + "<ID>" + FakeCtiServer::Number(static_cast<std::int32_t>(id)) +
           "</ID></CTICMD>";
}

// One row per request kind: the row name (turned into the test name by RowName), the call to make,
// and the request name and exact field sequence it must write.
struct WireCase {
    const char *name;
    std::function<std::int32_t(VaneCtiConnection &)> call;
    const char *request;
    const char *fields;
};

// The rows pin the wire format. Numbers are written as 0x plus eight uppercase hex digits (17
// gives 0x00000011, -1 gives 0xFFFFFFFF). Text is escaped: '+' becomes %2B, '#' %23, '<' %3C, '>'
// %3E and the byte 0xFC %FC. Rows ending in "* 0" discard a return value that is a result, not a
// status, because only the written line is checked.
const WireCase kWire[] = {
    {"line-open", [](VaneCtiConnection &c) { return c.LineOpen(3); }, "LINEOPEN", "<LINEID>0x00000003</LINEID>"},
    {"line-close", [](VaneCtiConnection &c) { return c.LineClose(-1); }, "LINECLOSE", "<LINEID>0xFFFFFFFF</LINEID>"},
    {"num-lines", [](VaneCtiConnection &c) { return c.NumLines() * 0; }, "NUMLINES", ""},
    {"line-details", [](VaneCtiConnection &c) { return c.LineDetails(2, nullptr, nullptr, nullptr, nullptr, nullptr) * 0; }, "LINEDETAILS", "<INDEX>0x00000002</INDEX>"},
    {"line-details2", [](VaneCtiConnection &c) { return c.LineDetails2(7, nullptr, nullptr, nullptr, nullptr); }, "LINEDETAILS2", "<LINEID>0x00000007</LINEID>"},
    {"drop", [](VaneCtiConnection &c) { return c.LineDropCall(1, 17); }, "LINEDROPCALL", "<LINEID>0x00000001</LINEID><CALLID>0x00000011</CALLID>"},
    {"answer", [](VaneCtiConnection &c) { return c.LineAnswerCall(1, 17); }, "LINEANSWERCALL", "<LINEID>0x00000001</LINEID><CALLID>0x00000011</CALLID>"},
    {"conference", [](VaneCtiConnection &c) { return c.LineConference(1, "+49 (30) 12#3", 1); }, "LINECONFERENCE", "<LINEID>0x00000001</LINEID><NUMBER>%2B49 (30) 12%233</NUMBER><NUMBERFORMAT>0x00000001</NUMBERFORMAT>"},
    {"redirect", [](VaneCtiConnection &c) { return c.LineRedirectCall(1, 2, "0301", 1); }, "LINEREDIRECTCALL", "<LINEID>0x00000001</LINEID><CALLID>0x00000002</CALLID><NUMBER>0301</NUMBER><NUMBERFORMAT>0x00000001</NUMBERFORMAT>"},
    {"merge", [](VaneCtiConnection &c) { return c.LineMergeCalls(1, 2, 3); }, "LINEMERGECALLS", "<LINEID>0x00000001</LINEID><CALLID1>0x00000002</CALLID1><CALLID2>0x00000003</CALLID2>"},
    {"swap-hold", [](VaneCtiConnection &c) { return c.LineSwapHold(1, 2); }, "LINESWAPHOLD", "<LINEID>0x00000001</LINEID><CALLID1>0x00000002</CALLID1>"},
    {"active-call", [](VaneCtiConnection &c) { return c.LineGetActiveCall(4); }, "LINEGETACTIVECALL", "<LINEID>0x00000004</LINEID>"},
    {"make-call", [](VaneCtiConnection &c) { return c.LineMakeCall(4, "M\xFCller<1>", 1); }, "LINEMAKECALL", "<LINEID>0x00000004</LINEID><NUMBER>M%FCller%3C1%3E</NUMBER><NUMBERFORMAT>0x00000001</NUMBERFORMAT>"},
    {"num-messages", [](VaneCtiConnection &c) { std::int32_t n; return c.GetNumUserMessages(&n); }, "GETNUMUSERMESSAGES", ""},
    {"delete-message", [](VaneCtiConnection &c) { return c.DeleteUserMessage(9); }, "DELETEUSERMESSAGE", "<MESSAGEID>0x00000009</MESSAGEID>"},
    {"send-message-no-options",
     [](VaneCtiConnection &c) {
         // The message is created with new and handed back with Release after the call, as in the
         // other message rows.
         auto *m = new EMessageUserUser;
         // The ';' and '%' in the text come out as %3B and %25. With no option set, the OPTIONS*
         // tags are left out and MSGTYPE is 0.
         m->messageText = "Ruf an; 100%";
         m->phoneTo = "201";
         m->userTo = "op2";
         const std::int32_t r = c.SendUserMessage(m);
         Release(m);
         return r;
     },
     "SENDUSERMESSAGE", "<USERMESSAGE>Ruf an%3B 100%25</USERMESSAGE><PHONETO>201</PHONETO><USERTO>op2</USERTO><MSGTYPE>0x00000000</MSGTYPE>"},
    {"send-message-all-options",
     [](VaneCtiConnection &c) {
         auto *m = new EMessageUserUser;
         // With every option set, each OPTIONS* tag follows MSGTYPE in a fixed order. The unset
         // text fields are still written, as empty tags.
         m->messageType = 2;
         m->notificationOption = 1;
         m->deliveryNotificationOption = 3;
         m->deliveryTypeOption = 0;
         // Option dates are day counts: the .5 is written as 12:00:00 of its day, and the whole
         // number that follows as 00:00:00 of the next day.
         m->validityPeriodOption = 38051.5;
         m->deliveryDateOption = 38052.0;
         m->messageClassOption = 4;
         const std::int32_t r = c.SendUserMessage(m);
         Release(m);
         return r;
     },
     "SENDUSERMESSAGE",
     "<USERMESSAGE></USERMESSAGE><PHONETO></PHONETO><USERTO></USERTO><MSGTYPE>0x00000002</MSGTYPE>"
     "<OPTIONSNOTIFICATION>0x00000001</OPTIONSNOTIFICATION><OPTIONSDNOTIFICATION>0x00000003</OPTIONSDNOTIFICATION>"
     "<OPTIONSDELIVERYTYPE>0x00000000</OPTIONSDELIVERYTYPE><OPTIONSVALIDPERIOD>05.03.2004 12:00:00</OPTIONSVALIDPERIOD>"
     "<OPTIONSDELIVERYDATE>06.03.2004 00:00:00</OPTIONSDELIVERYDATE><OPTIONSMESSAGECLASS>0x00000004</OPTIONSMESSAGECLASS>"},
    {"next-message",
     [](VaneCtiConnection &c) {
         auto *m = new EMessageUserUser;
         // 12 goes out as 0x0000000C.
         m->messageId = 12;
         const std::int32_t r = c.GetNextUserMessage(m);
         Release(m);
         return r;
     },
     "GETNEXTUSERMESSAGE", "<MESSAGEID>0x0000000C</MESSAGEID>"},
};

class WireLines : public CtiConnectionTest, public ::testing::WithParamInterface<WireCase> {};

// The ID is read before the call, the written line must carry exactly that ID, and the counter
// must then have advanced by one, so no request consumes two IDs.
TEST_P(WireLines, RequestIsWrittenExactly)
{
    Open();
    const std::uint32_t id = app.NextRequestId();
    EXPECT_EQ(GetParam().call(app), 0);
    EXPECT_EQ(LastLine(), Request(GetParam().request, GetParam().fields, id));
    EXPECT_EQ(app.NextRequestId(), id + 1);
}

// RowName turns row names such as "line-open" into line_open, since gtest parameter names may not
// contain '-'.
INSTANTIATE_TEST_SUITE_P(Requests, WireLines, ::testing::ValuesIn(kWire), RowName());

TEST_F(CtiConnectionTest, HandshakeAndLoginLines)
{
    // A fixed challenge of the bytes 0xF0 to 0xFF makes the expected CLIENTAUTH value repeatable.
    std::uint8_t challenge[16];
    for (int i = 0; i < 16; ++i)
        challenge[i] = static_cast<std::uint8_t>(0xF0 + i);
    fake.SetChallenge(challenge);
    std::uint8_t key[16];
    std::memcpy(key, "0123456789ABCDEF", 16);
    // The same key is given to the client and to the fake's check, so SetClientAuth can only
    // return 0 if the client answers the challenge with this key.
    app.SetClientKey(key);
    fake.CheckClientAuth(key);
    Open();
    std::int32_t version = 0;
    std::uint8_t got[16] = {};
    // Besides the version, GetServerVersion copies the server's 16-byte challenge into got.
    EXPECT_EQ(app.GetServerVersion(5, &version, got), 0);
    EXPECT_EQ(version, 5);
    EXPECT_EQ(0, std::memcmp(got, challenge, 16));
    EXPECT_EQ(app.SetClientAuth(3), 0) << "the fake checked CLIENTAUTH";
    // Login's arguments map in order to USER, PASSWORD, VERSION, CTIAPP, CLIENTVERSION and the
    // computer and user fields, as the expected line below shows. The password "p<w>" is escaped
    // to p%3Cw%3E.
    EXPECT_EQ(app.Login("op1", "p<w>", 5, 1, "", "desk-1", "alice", "DOM", "S-1-5-21-7", "cust", 2, 1), 0);
    const auto lines = fake.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Request("GETSERVERVERSION", "<VERSION>0x00000005</VERSION>", 0));
    // The expected CLIENTAUTH is the reference encryption of the challenge under the key, written
    // as 16 bytes of hex.
    const auto answer = ReferenceDes::Encrypt2(key, challenge);
    EXPECT_EQ(lines[1], Request("SETCLIENTAUTH", "<CLIENTAPP>0x00000003</CLIENTAPP><CLIENTAUTH>" +
                                                   FakeCtiServer::Hex(answer.data(), 16) + "</CLIENTAUTH>", 1));
    EXPECT_EQ(lines[2],
              Request("LOGIN",
                      "<USER>op1</USER><PASSWORD>p%3Cw%3E</PASSWORD><VERSION>0x00000005</VERSION>"
                      "<CTIAPP>0x00000001</CTIAPP><CLIENTVERSION></CLIENTVERSION>"
                      "<CLIENTCOMPUTERNAME>desk-1</CLIENTCOMPUTERNAME><CLIENTCOMPUTERUSERNAME>alice</CLIENTCOMPUTERUSERNAME>"
                      "<CLIENTCOMPUTERUSERDOMAIN>DOM</CLIENTCOMPUTERUSERDOMAIN><CLIENTCOMPUTERUSERSID>S-1-5-21-7</CLIENTCOMPUTERUSERSID>"
                      "<CLIENTCUSTCOMPUTERNAME>cust</CLIENTCUSTCOMPUTERNAME><USERLOGINOPTION>0x00000002</USERLOGINOPTION>"
                      "<COMPUTERLOGINOPTION>0x00000001</COMPUTERLOGINOPTION>",
                      2));

    // A wrong key is refused with -33; so is a refused version.
    std::uint8_t wrong[16] = {};
    // A key other than the one the fake checks makes SetClientAuth return -33.
    app.SetClientKey(wrong);
    EXPECT_EQ(app.SetClientAuth(3), -33);
    // A GETSERVERVERSION reply of "1" is likewise turned into -33.
    fake.Reply("GETSERVERVERSION", {{"REPLY", "1"}});
    EXPECT_EQ(app.GetServerVersion(5), -33);
}

// Null arguments are filled from the process: USER is sent empty, the computer and user names come
// from ESysUtil, and the SID is "S-1-22-1-" followed by the effective uid.
TEST_F(CtiConnectionTest, LoginFillsTheProcessIdentity)
{
    Open();
    EXPECT_EQ(app.Login(nullptr, nullptr, 5, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0), 0);
    // The LOGIN is the last request, since Open sends nothing.
    const auto request = fake.Requests().back();
    EXPECT_EQ(request.Field("USER"), "");
    EXPECT_EQ(request.Field("CLIENTCOMPUTERNAME"), ETagMessage::EscapeText(ESysUtil::GetComputerName()));
    EXPECT_EQ(request.Field("CLIENTCOMPUTERUSERNAME"), ETagMessage::EscapeText(ESysUtil::GetUserName()));
    EXPECT_EQ(request.Field("CLIENTCOMPUTERUSERSID"), "S-1-22-1-" + std::to_string(geteuid()));
}

TEST_F(CtiConnectionTest, ReplyFieldsAreRead)
{
    // The reply mixes decimal ("12") and hex ("0x48") numbers. The 250-character LINENAME is read
    // back cut to 199 characters, and "%20" is unescaped to a space.
    fake.Reply("LINEDETAILS", {{"LINEID", "12"}, {"ACCESS", "0x48"}, {"LINENAME", std::string(250, 'n')},
                               {"DISPLAYNAME", "Zentrale%20"}, {"REPLY", "0"}});
    fake.Reply("GETNEXTUSERMESSAGE", {{"DATESENT", "05.03.2004 14:07:09"}, {"USERMESSAGE", "hallo"},
                                      {"USERNAMEFROM", "bob"}, {"REPLY", "0"}});
    fake.Reply("GETNUMUSERMESSAGES", {{"NUMMESSAGES", "0x00000004"}, {"REPLY", "0x00000000"}});
    fake.Reply("LINEMAKECALL", {{"REPLY", "0x0000002A"}});
    Open();
    std::int32_t lineId = 0, access = 0;
    // pickup starts non-empty so the test shows that a field missing from the reply is cleared,
    // not left alone.
    std::string name, display, pickup = "keep?";
    EXPECT_EQ(app.LineDetails(0, &lineId, &name, &display, &pickup, &access), 0);
    EXPECT_EQ(lineId, 12);
    EXPECT_EQ(access, 0x48);
    EXPECT_EQ(name, std::string(199, 'n'));
    EXPECT_EQ(display, "Zentrale ");
    EXPECT_EQ(pickup, "");

    // messageId starts at 5 so the test shows that a reply without MESSAGEID resets it.
    auto *m = new EMessageUserUser;
    m->messageId = 5;
    EXPECT_EQ(app.GetNextUserMessage(m), 0);
    EXPECT_EQ(m->messageId, 0) << "a reply without MESSAGEID sets 0";
    EXPECT_EQ(m->messageText, "hallo");
    EXPECT_EQ(m->userNameFrom, "bob");
    // DATESENT becomes a day count plus a day fraction: 14:07:09 is 50829 seconds, so 38051 +
    // 50829/86400.
    EXPECT_DOUBLE_EQ(m->dateSent, 38051.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0);
    Release(m);

    std::int32_t count = 0;
    EXPECT_EQ(app.GetNumUserMessages(&count), 0);
    EXPECT_EQ(count, 4);
    // 0x0000002A in REPLY comes back as 42.
    EXPECT_EQ(app.LineMakeCall(1, "1", 1), 42) << "REPLY is the new call id";
}

// With decimal IDs from the fake, replies must still match their requests. The IDs here run from 0
// to 11, and decimal "10" read as hex would be 16, so a wrong reading would leave the later waits
// unanswered.
TEST_F(CtiConnectionTest, DecimalIdsMatch)
{
    fake.SetDecimalIds(true);
    Open();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(app.LineOpen(i), 0);
}

// Before Open, LineOpen and LineNewCalls return -1, NumLines returns 0, and nothing is written.
TEST_F(CtiConnectionTest, NoReplyAndNotConnected)
{
    EXPECT_EQ(app.LineOpen(1), -1) << "not connected";
    EXPECT_EQ(app.NumLines(), 0);
    EXPECT_EQ(app.LineNewCalls(1), -1);
    EXPECT_TRUE(fake.Lines().empty());

    Open();
    app.m_dwCtiTimeout = 200;
    fake.Ignore("LINEOPEN");
    fake.Ignore("NUMLINES");
    EXPECT_EQ(app.LineOpen(1), -1);
    EXPECT_EQ(app.NumLines(), 0) << "NUMLINES without reply is 0, not -1";

    // A reply without RESPONSE is not a reply, even with a pending ID.
    fake.Script("LINECLOSE", [&](const FakeCtiServer::Request &r) {
        // A detached thread pushes a frame with the pending request's ID but no RESPONSE tag. The
        // script's empty optional adds no reply of its own, so LineClose can only end by timing
        // out.
        std::thread([this, id = r.rawId] { fake.PushRaw("<CTICMD><REPLY>0</REPLY><ID>" + id + "</ID></CTICMD>\r\n"); }).detach();
        return std::optional<Fields>();
    });
    EXPECT_EQ(app.LineClose(1), -1);

    // LINENEWCALLS is not waited for; its reply is dropped.
    EXPECT_EQ(app.LineNewCalls(3), 0);
    // Four lines in all: LINEOPEN, NUMLINES, LINECLOSE and LINENEWCALLS.
    ASSERT_TRUE(fake.WaitForLines(4));
    EXPECT_EQ(fake.Requests().back().name, "LINENEWCALLS");
    // A request that is not waited for leaves no pending entry behind.
    EXPECT_EQ(app.PendingRequestCount(), 0u);
}

// The connection lost while a request waits: -1 at once, never an empty reply read as 0.
TEST_F(CtiConnectionTest, LostConnectionFailsTheWaitingRequest)
{
    Open();
    fake.Ignore("LINEANSWERCALL");
    // The drop is made only once the LINEANSWERCALL line has reached the fake, so the request is
    // already waiting when the connection goes.
    std::thread dropper([this] {
        if (fake.WaitForLines(1))
            fake.DropConnections();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(app.LineAnswerCall(1, 2), -1);
    EXPECT_TRUE(test::endedBeforeItsLimit(test::msOf(std::chrono::steady_clock::now() - start), app.m_dwCtiTimeout));
    dropper.join();
    // Pumps events for 50 ms so that the connection-loss handling runs while the fixture's members
    // are still alive.
    ctitest::PumpUntil([] { return false; }, 50);
}

// Event names are matched without regard to case ("cncalldestroyed" is recorded). "0x11" and "17"
// both give call id 17. The unknown event and the frame not wrapped in CTICMD produce no call, and
// the CNCALLOFFERING after them still arrives.
TEST_F(CtiConnectionTest, EventsReachTheirHandlers)
{
    Open();
    // The contact travels as escaped nested tags. Its FirstName and LastName yield the display
    // name, and %E4 becomes the byte 0xE4.
    const std::string contact = ETagMessage::EscapeText("<FirstName>Anna</FirstName><LastName>B%E4rg</LastName>");
    fake.PushEvent("CNCALLOFFERING", {{"CALLID", "0x11"}, {"LOCALNR", "301"}, {"REMOTECONTACT", contact}});
    fake.PushEvent("cncalldestroyed", {{"CALLID", "17"}});
    fake.PushEvent("CNCALLCONFERENCED", {{"CALLID", "5"}});
    fake.PushEvent("LNLINESTATECHANGED", {{"LINEID", "2"}, {"LINENAME", "Zentrale"}});
    fake.PushEvent("UNUSERPROPSCHANGED", {{"USERRIGHTS", "0xF"}});
    fake.PushEvent("LINEREQUESTCOMPLETE", {{"LINEID", "1"}, {"CALLID", "2"}, {"REQUESTIDCLIENT", "3"}, {"RESULT", "4"},
                                           {"CALLIDCLIENT", "5"}, {"CALLID2", "6"}, {"CALLIDCLIENT2", "7"}});
    fake.PushEvent("LINECALLSTATE", {{"LINEID", "1"}, {"CALLID", "2"}, {"CALLSTATE", "3"}, {"CALLSTATEDETAIL", "4"}, {"CALLFEATURES", "5"}});
    // PANNAME is cut from 300 to 198 characters and PANLINK from 1200 to 998. A contact with only
    // FirstName gives an empty DisplayName, hence "Cara/".
    fake.PushEvent("LINECALLINFO", {{"LINEID", "1"}, {"CALLID", "2"}, {"PAN", "0301"}, {"MSN", "55"},
                                    {"PANNAME", std::string(300, 'p')}, {"PANLINK", std::string(1200, 'l')},
                                    {"CONNECTEDIDCONTACT", ETagMessage::EscapeText("<FirstName>Cara</FirstName>")}});
    fake.PushEvent("NEWABSENTSTATE", {{"LINEID", "3"}, {"USERNAME", "bob"}, {"DATEFROM", "05.03.2004 00:00:00"}, {"MESSAGE", "weg"}});
    fake.PushEvent("NEWONLINESTATE", {{"LINEID", "4"}, {"ONLINESTATE", "1"}, {"USERNAME", "eve"}, {"USERDISPLAY", "Eve E"}});
    fake.PushEvent("NEWUSERMESSAGE", {});
    fake.PushEvent("NOSUCHEVENT", {});
    fake.PushRaw("<OTHER><EVENT>NEWUSERMESSAGE</EVENT></OTHER>\r\n");
    fake.PushEvent("CNCALLOFFERING", {{"CALLID", "99"}});
    // After the twelve expected entries, a further 100 ms of pumping lets any extra, wrongly
    // produced calls show up in the comparison.
    ASSERT_TRUE(ctitest::PumpUntil([&] { return app.calls.size() >= 12; }));
    ctitest::PumpUntil([] { return false; }, 100);
    const std::vector<std::string> expected = {
        "CallOffering 17 301 Anna B\xE4rg",
        "CallDestroyed 17",
        "Conferenced 5",
        "LineStateChanged 2 Zentrale",
        "UserPropsChanged 15",
        "RequestComplete 1234567",
        "CallState 12345",
        "CallInfo 1 2 0301 55 " + std::string(198, 'p') + " 998 Cara/",
        "Absent 3 bob 38051 weg",
        "Online 4 1 eve Eve E",
        "NewUserMessage",
        "CallOffering 99  ",
    };
    EXPECT_EQ(app.calls, expected);
}

// LINEREMOVE closes the line from the window thread and waits there for the reply.
TEST_F(CtiConnectionTest, LineRemoveClosesTheLine)
{
    Open();
    fake.PushEvent("LINEREMOVE", {{"LINEID", "0x00000006"}});
    ASSERT_TRUE(ctitest::PumpUntil([&] { return !fake.Lines().empty(); }));
    // Waiting for no pending request shows that the LINECLOSE's reply was taken in, not only that
    // the line was sent.
    ASSERT_TRUE(ctitest::PumpUntil([&] { return app.PendingRequestCount() == 0; }));
    const auto r = fake.Requests().back();
    EXPECT_EQ(r.name, "LINECLOSE");
    EXPECT_EQ(r.Field("LINEID"), "0x00000006");
}

} // namespace
