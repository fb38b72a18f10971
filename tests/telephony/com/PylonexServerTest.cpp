// Application against the fake CTI server: logon, lines, requests, events, drop and reconnect.
#include "telephony/com/CApplication.h"
#include "telephony/com/VaneCTIApp3.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/fakes/cti/TwoLines.h"
#include "tests/support/TimeBounds.h"
#include "tests/telephony/com/ComTestSupport.h"
#include "tests/telephony/cti/CtiTestSupport.h"

#include <QDir>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <gtest/gtest.h>

using pylonex::CApplication;

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

int countOf(const char *dir) { return int(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()); }

class Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctitest::App();
        VaneCTIApp3::SetReconnectPeriod(100);
        ASSERT_TRUE(fake.Start());
        ServeTwoLines(fake);
        ASSERT_EQ(CApplication::create(IID_IApplication, reinterpret_cast<void **>(&app)), S_OK);
        setServer(fake.Address(), fake.Port());
    }
    void TearDown() override
    {
        if (app)
            app->Release();
        VaneCTIApp3::SetReconnectPeriod(0);
    }
    void setServer(const std::string &host, int port)
    {
        com::Bstr h(QString::fromStdString(host));
        app->SetServer(h.get(), port);
    }
    ILine *line(const QString &number) { return lineByNumber(app, number); }
    bool sent(const std::string &name, const std::string &field, const std::string &value)
    {
        for (const auto &r : fake.Requests())
            if (r.name == name && r.Field(field) == value)
                return true;
        return false;
    }
    void offer(const char *event, int lineId, int callId)
    {
        const std::string contact = ETagMessage::EscapeText("<CurrentNumberSC>0301234</CurrentNumberSC>");
        fake.PushEvent(event, {{"LINEID", FakeCtiServer::Number(lineId)},
                               {"CALLID", FakeCtiServer::Number(callId)},
                               {"LOCALNR", "555"},
                               {"REMOTECONTACT", contact}});
    }

    ctitest::PrivateHives hives;
    FakeCtiServer fake;
    EventSink sink; // outlives the Application, which the fixture releases first
    IApplication *app = nullptr;
};

TEST_F(Server, ConnectFailuresNameServerAndUser)
{
    setServer(ctitest::NetHost(7), 1);
    EXPECT_EQ(app->Connect(), E_CONNECTFAILED);
    EXPECT_EQ(takeErrorText(), QString::fromStdString("Connection to " + ctitest::NetHost(7) +
                                                      " on port 1 failed.\nNotice: Standard port is 7202."));
    setServer(fake.Address(), fake.Port());
    fake.Reply("LOGIN", {{"REPLY", FakeCtiServer::Number(vaneLOGIN_INVALIDPASS)}});
    com::Bstr user(QStringLiteral("ann")), pass(QStringLiteral("geheim"));
    app->SetLogin(user.get(), pass.get());
    EXPECT_EQ(app->Connect(), E_LOGINFAILED);
    EXPECT_EQ(takeErrorText(), "Login for User ann (Used PW-Length: 6) failed.");
    LoginResult last;
    app->get_LastLoginResult(&last);
    EXPECT_EQ(last, vaneLOGIN_INVALIDPASS);
    EXPECT_TRUE(sent("LOGIN", "USERLOGINOPTION", FakeCtiServer::Number(2)));
}

// A server that answers every request in time, but slowly: Connect ends by
// its limit on its whole time with the connect error, whether the time runs
// out during the logon or while the lines are asked for, and leaves no
// connection behind; once the server is quick, Connect succeeds.
TEST_F(Server, SlowAnswersEndConnectAtItsWholeTimeLimit)
{
    struct Limit {
        Limit() { VaneCTIApp::SetConnectLimit(3000); }
        ~Limit() { VaneCTIApp::SetConnectLimit(0); }
    } limit;
    advise(app, &sink);
    // Twelve requests in all, eight of them for the logon and the lines it opens.
    for (const int delay : {1000, 320}) {
        SCOPED_TRACE(delay);
        fake.SetAnswerDelay(delay);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(app->Connect(), E_CONNECTFAILED);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(test::endedByItsLimit(test::msOf(took), 3000)) << "each request's own limit is 30 s";
        EXPECT_EQ(takeErrorText(), QString::fromStdString("Connection to " + fake.Address() + " on port " +
                                                          std::to_string(fake.Port()) +
                                                          " failed.\nNotice: Standard port is 7202."));
        EXPECT_TRUE(fake.WaitForConnections(0));
    }
    fake.SetAnswerDelay(0);
    EXPECT_EQ(app->Connect(), S_OK) << takeErrorText().toStdString();
    ILine *l = line("20");
    EXPECT_NE(l, nullptr);
    if (l)
        l->Release();
    ctitest::PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(sink.seen.isEmpty()) << "a late Connect's end is no lost connection";
}

// A port beyond 16 bits is never cut to another one: Connect fails naming
// the port given, and the server on the port it would wrap to hears nothing.
TEST_F(Server, PortsOutsideTheTcpRangeFailNamingThePortGiven)
{
    const std::string host = ctitest::NetHost(21);
    FakeCtiServer wrapped(host, 7202);
    ASSERT_TRUE(wrapped.Start()) << "nothing else of this tree listens on .21:7202";
    ServeTwoLines(wrapped);
    for (const int port : {72738, -58334}) {
        setServer(host, port);
        EXPECT_EQ(app->Connect(), E_CONNECTFAILED) << port;
        EXPECT_EQ(takeErrorText(), QString::fromStdString("Connection to " + host + " on port " +
                                                          std::to_string(port) +
                                                          " failed.\nNotice: Standard port is 7202."));
    }
    EXPECT_EQ(wrapped.AcceptedCount(), 0);
    setServer(host, 7202);
    EXPECT_EQ(app->Connect(), S_OK) << "the server was there all along";
}

// A host given in international form reaches the resolver in its ASCII form,
// never with "?" for what the code page lacks: in full-width digits and dots
// the server's address is still the server's.
TEST_F(Server, HostsInInternationalFormAreLookedUpInTheirAsciiForm)
{
    QString wide;
    for (const QChar c : QString::fromStdString(fake.Address()))
        wide += c == '.' ? QChar(0xFF0E) : QChar(0xFF10 + c.digitValue());
    com::Bstr host(wide);
    app->SetServer(host.get(), fake.Port());
    EXPECT_EQ(app->Connect(), S_OK) << takeErrorText().toStdString();
    EXPECT_EQ(fake.AcceptedCount(), 1);
}

// A logon value that the code page cannot carry is never sent altered: Connect
// fails naming it, and the server hears nothing at all.
TEST_F(Server, LogonValuesOutsideTheCodePageFailConnectBeforeTheServerHearsAnything)
{
    using platform::Hive;
    using platform::Registry;
    const QString outside = QString::fromUtf8("\u0141ukasz \u0418\u0432\u0430\u043d \u20ac");
    ASSERT_TRUE(Registry::writeString(Hive::User, EServerSettings::kClientKey, "CustomUserName", outside));
    ASSERT_TRUE(Registry::writeDword(Hive::User, EServerSettings::kClientKey, "CustomUserLoginOption", 1));
    EXPECT_EQ(app->Connect(), E_LOGINFAILED);
    EXPECT_EQ(takeErrorText(), "The setting CustomUserName holds characters that the code page cannot carry.");

    com::Bstr user(outside), pass(QStringLiteral("pw"));
    app->SetLogin(user.get(), pass.get());
    EXPECT_EQ(app->Connect(), E_LOGINFAILED);
    EXPECT_EQ(takeErrorText(), "The user name given to SetLogin holds characters that the code page cannot carry.");
    EXPECT_TRUE(fake.Requests().empty());
    EXPECT_EQ(fake.AcceptedCount(), 0);

    // In the code page, "\u20ac" is one byte of its own and goes as it is.
    com::Bstr euro(QString::fromUtf8("M\u00fcller \u20ac"));
    app->SetLogin(euro.get(), pass.get());
    EXPECT_EQ(app->Connect(), S_OK);
    EXPECT_TRUE(sent("LOGIN", "USER", ETagMessage::EscapeText("M\xfcller \x80")));
}

TEST_F(Server, LinesOpenCloseAndCallEventsOnTheCreatingThread)
{
    ASSERT_EQ(app->Connect(), S_OK);
    ILine *first = nullptr;
    ASSERT_EQ(app->get_FirstLine(&first), S_OK);
    BSTR number = nullptr;
    first->get_Number(&number);
    EXPECT_EQ(bstrText(number), "20");
    first->Release();
    ILine *l = line("20");
    ASSERT_NE(l, nullptr);
    advise(app, &sink);
    fake.ClearTranscript();
    ASSERT_EQ(l->Open(), S_OK);
    ASSERT_TRUE(fake.WaitForLines(2));
    EXPECT_TRUE(sent("LINEOPEN", "LINEID", FakeCtiServer::Number(1)));
    EXPECT_TRUE(sent("LINENEWCALLS", "LINEID", FakeCtiServer::Number(1)));

    offer("CNCALLOFFERING", 2, 8); // line 100 is not opened
    offer("CNCALLOFFERING", 1, 5);
    ASSERT_TRUE(ctitest::PumpUntil([&] { return !sink.seen.isEmpty(); }));
    EXPECT_EQ(sink.seen, QStringList{"7 5 4 555 0301234"});
    EXPECT_EQ(sink.thread, std::this_thread::get_id());
    offer("CNCALLDESTROYED", 1, 5);
    ASSERT_TRUE(ctitest::PumpUntil([&] { return sink.seen.size() == 2; }));
    EXPECT_EQ(sink.seen.last(), "3 5 8 555 0301234");
    ICalls *calls = nullptr;
    l->get_Calls(&calls);
    LONG count = -1;
    calls->get_Count(&count);
    EXPECT_EQ(count, 0);
    calls->Release();

    EXPECT_EQ(l->Close(), S_OK);
    EXPECT_TRUE(sent("LINECLOSE", "LINEID", FakeCtiServer::Number(1)));
    l->Release();
}

TEST_F(Server, MakeCallAndCallRequestsMapTheServersAnswers)
{
    ASSERT_EQ(app->Connect(), S_OK);
    ILine *l = line("20");
    l->Open();
    fake.Reply("LINEMAKECALL", {{"REPLY", FakeCtiServer::Number(17)}});
    com::Bstr to(QStringLiteral("0301234"));
    ICall *call = nullptr;
    ASSERT_EQ(l->MakeCall(to.get(), &call), S_OK);
    EXPECT_TRUE(sent("LINEMAKECALL", "NUMBER", "0301234"));
    LONG id = 0;
    call->get_ID(&id);
    EXPECT_EQ(id, 17);
    fake.Reply("LINEANSWERCALL", {{"REPLY", FakeCtiServer::Number(LINEERR_OPERATIONUNAVAIL)}});
    EXPECT_EQ(call->Answer(), E_OPERATIONNOTAVAILABLE);
    EXPECT_EQ(takeErrorText(), "Operation not available or not permitted.");
    fake.Reply("LINEREDIRECTCALL", {{"REPLY", FakeCtiServer::Number(LINEERR_INVALCALLSTATE)}});
    EXPECT_EQ(call->RedirectTo(to.get()), E_INVALIDCALLSTATE);
    EXPECT_EQ(takeErrorText(), "Call has wrong state for RedirecTo().");
    fake.Reply("LINEDROPCALL", {{"REPLY", FakeCtiServer::Number(-22)}});
    EXPECT_EQ(call->Hangup(), E_INVALIDLINE);
    EXPECT_TRUE(sent("LINEDROPCALL", "CALLID", FakeCtiServer::Number(17)));
    call->Release();
    l->Release();
}

// A scripting client passes a long number as a double or a 64-bit integer:
// MakeCall through Invoke dials its exact digits, or refuses a value that
// cannot be carried exactly and dials nothing.
TEST_F(Server, MakeCallThroughInvokeDialsNumbersOfEveryTypeExactly)
{
    ASSERT_EQ(app->Connect(), S_OK);
    ILine *l = line("20");
    ASSERT_EQ(l->Open(), S_OK);
    fake.Reply("LINEMAKECALL", {{"REPLY", FakeCtiServer::Number(17)}});
    struct Row {
        const char *name;
        const char *dialled; // none: refused, nothing dialled
        HRESULT result;
        VARIANT value;
    } rows[] = {
        {"double-ten-digits", "4930123456", S_OK, {}},
        {"double-seven-digits", "1234567", S_OK, {}},
        {"int64-min", "-9223372036854775808", S_OK, {}},
        {"int64-max", "9223372036854775807", S_OK, {}},
        {"uint64-max", "18446744073709551615", S_OK, {}},
        {"double-fraction", "0.5", S_OK, {}},
        {"double-out-of-range", nullptr, DISP_E_OVERFLOW, {}},
    };
    // Set one by one: the union takes only its first member in an initialiser.
    rows[0].value.vt = VT_R8, rows[0].value.dblVal = 4930123456.0;
    rows[1].value.vt = VT_R8, rows[1].value.dblVal = 1234567.0;
    rows[2].value.vt = VT_I8, rows[2].value.llVal = std::numeric_limits<std::int64_t>::min();
    rows[3].value.vt = VT_I8, rows[3].value.llVal = std::numeric_limits<std::int64_t>::max();
    rows[4].value.vt = VT_UI8, rows[4].value.ullVal = std::numeric_limits<std::uint64_t>::max();
    rows[5].value.vt = VT_R8, rows[5].value.dblVal = 0.5;
    rows[6].value.vt = VT_R8, rows[6].value.dblVal = 1e20;
    auto dialled = [&] {
        std::vector<std::string> numbers;
        for (const auto &r : fake.Requests())
            if (r.name == "LINEMAKECALL")
                numbers.push_back(r.Field("NUMBER"));
        return numbers;
    };
    for (Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t before = dialled().size();
        VARIANT result;
        EXPECT_EQ(invokeByName(l, "MakeCall", {row.value}, &result), row.result);
        const auto numbers = dialled();
        if (row.dialled) {
            ASSERT_EQ(numbers.size(), before + 1);
            EXPECT_EQ(numbers.back(), ETagMessage::EscapeText(row.dialled));
        } else {
            EXPECT_EQ(numbers.size(), before) << "nothing dialled";
        }
        VariantClear(&result);
    }
    l->Release();
}

// A number or message with characters the code page has no byte for would
// reach the server with "?" in their place: it is refused, naming them, and
// nothing is sent. What the code page holds ("\u20ac", "\u00fc") still goes.
TEST_F(Server, NumbersAndMessagesOutsideTheCodePageAreRefusedNamingTheCharacters)
{
    ASSERT_EQ(app->Connect(), S_OK);
    ILine *l = line("20");
    ASSERT_EQ(l->Open(), S_OK);
    fake.Reply("LINEMAKECALL", {{"REPLY", FakeCtiServer::Number(17)}});
    com::Bstr inPage(QString::fromUtf8("\u20ac 030 M\u00fcller"));
    ICall *made = nullptr;
    ASSERT_EQ(l->MakeCall(inPage.get(), &made), S_OK);
    EXPECT_TRUE(sent("LINEMAKECALL", "NUMBER", ETagMessage::EscapeText("\x80 030 M\xfcller")));
    fake.ClearTranscript();
    const struct {
        QString number, named;
    } refused[] = {
        {QString::fromUtf8("\uff10\uff13\uff10 1234"), QString::fromUtf8("\uff10\uff13")},
        {QString::fromUtf8("+7 495 \u260e 123"), QString::fromUtf8("\u260e")},
        {QString::fromUtf8("030 \U0001F4DE 1"), QString::fromUtf8("\U0001F4DE")},
    };
    for (const auto &row : refused) {
        SCOPED_TRACE(row.number.toStdString());
        com::Bstr number(row.number);
        ICall *call = reinterpret_cast<ICall *>(1);
        EXPECT_EQ(l->MakeCall(number.get(), &call), E_INVALIDARG);
        EXPECT_EQ(call, nullptr);
        const QString text = "The number " + row.number + " holds characters that the code page cannot carry: " +
                             row.named;
        EXPECT_EQ(takeErrorText(), text);
        EXPECT_EQ(made->RedirectTo(number.get()), E_INVALIDARG);
        EXPECT_EQ(takeErrorText(), text);
        VARIANT arg, result;
        VariantInit(&arg);
        arg.vt = VT_BSTR;
        arg.bstrVal = com::bstrFromQString(row.number);
        EXPECT_EQ(invokeByName(l, "MakeCall", {arg}, &result), E_INVALIDARG);
        VariantClear(&arg);
        VariantClear(&result);
    }
    com::Bstr message(QString::fromUtf8("\u041f\u0435\u0440\u0435\u0437\u0432\u043e\u043d\u0438\u0442\u0435"));
    EXPECT_EQ(l->SendMessage(message.get()), E_INVALIDARG);
    EXPECT_EQ(takeErrorText(), QString::fromUtf8("The message holds characters that the code page cannot carry: "
                                                 "\u041f\u0435\u0440\u0437\u0432\u043e\u043d\u0438\u0442"));
    EXPECT_TRUE(fake.Requests().empty()) << fake.Requests().front().line;

    EXPECT_EQ(made->RedirectTo(inPage.get()), S_OK);
    made->Release();
    EXPECT_EQ(l->SendMessage(inPage.get()), S_OK);
    EXPECT_TRUE(sent("LINEREDIRECTCALL", "NUMBER", ETagMessage::EscapeText("\x80 030 M\xfcller")));
    EXPECT_TRUE(sent("SENDUSERMESSAGE", "USERMESSAGE", "%80 030 M%FCller"));
    l->Release();
}

// The server answers a request only after 40 MB of call events, which a
// sink handles at 50 us each once the request is done: the reply still comes
// at once, and then every event, once and in order.
TEST_F(Server, ReplyBehindAFloodOfEventsComesInTimeAndEveryEventAfterIt)
{
    ASSERT_EQ(app->Connect(), S_OK);
    ILine *l = line("20");
    ASSERT_EQ(l->Open(), S_OK);
    advise(app, &sink);
    sink.onEvent = [] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (std::chrono::steady_clock::now() < end) {
        }
    };
    const std::string contact = ETagMessage::EscapeText("<CurrentNumberSC>0301234</CurrentNumberSC><DisplayName>" +
                                                        std::string(2000, 'n') + "</DisplayName>");
    std::string flood;
    int calls = 0;
    while (flood.size() < 40 * 1000 * 1000) {
        ++calls;
        for (const char *event : {"CNCALLOFFERING", "CNCALLDESTROYED"})
            flood += FakeCtiServer::EventLine(event, {{"LINEID", FakeCtiServer::Number(1)},
                                                      {"CALLID", FakeCtiServer::Number(calls)},
                                                      {"LOCALNR", "555"},
                                                      {"REMOTECONTACT", contact}});
    }
    fake.Reply("GETNUMUSERMESSAGES", {{"NUMMESSAGES", FakeCtiServer::Number(3)}, {"REPLY", FakeCtiServer::Number(0)}});
    fake.Precede("GETNUMUSERMESSAGES", std::move(flood));

    LONG count = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(app->get_UserMessageCount(&count), S_OK);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(count, 3) << "the reply, not the empty one of a request that gave up";
    EXPECT_TRUE(test::endedBeforeItsLimit(test::msOf(waited), VaneCtiConnection::kRequestTimeoutMs));
    EXPECT_TRUE(sink.seen.isEmpty()) << "no event while the request waits";

    EXPECT_TRUE(ctitest::PumpUntil([&] { return sink.seen.size() >= 2 * calls; }, 300000))
        << sink.seen.size() << " of " << 2 * calls;
    ASSERT_EQ(sink.seen.size(), 2 * calls);
    int wrong = 0;
    for (int i = 0; i < calls; ++i) {
        wrong += sink.seen[2 * i] != QStringLiteral("7 %1 4 555 0301234").arg(i + 1);
        wrong += sink.seen[2 * i + 1] != QStringLiteral("3 %1 8 555 0301234").arg(i + 1);
    }
    EXPECT_EQ(wrong, 0);
    l->Release();
}

TEST_F(Server, DropFiresDisconnectOnceClearsCallsAndReturnFiresReconnect)
{
    ASSERT_EQ(app->Connect(), S_OK);
    ILine *l = line("20");
    l->Open();
    advise(app, &sink);
    offer("CNCALLOFFERING", 1, 5);
    ASSERT_TRUE(ctitest::PumpUntil([&] { return sink.seen.size() == 1; }));

    fake.Stop(); // down for a few ticks
    ASSERT_TRUE(ctitest::PumpUntil([&] { return sink.seen.contains("13"); }));
    ctitest::PumpUntil([] { return false; }, 400);
    EXPECT_EQ(sink.seen.count("13"), 1);
    EXPECT_FALSE(sink.seen.contains("12"));
    ICalls *calls = nullptr;
    l->get_Calls(&calls);
    LONG count = -1;
    calls->get_Count(&count);
    EXPECT_EQ(count, 0);
    calls->Release();

    ASSERT_TRUE(fake.Start());
    ASSERT_TRUE(ctitest::PumpUntil([&] { return sink.seen.contains("12"); }));
    EXPECT_EQ(sink.seen, (QStringList{"7 5 4 555 0301234", "13", "12"}));
    // The lines were opened again at the server; events flow again.
    offer("CNCALLOFFERING", 1, 6);
    ASSERT_TRUE(ctitest::PumpUntil([&] { return sink.seen.size() == 4; }));
    l->Release();
}

// A block that begins with 0xEF turns the connection to binary frames; the
// server then drops it. The next connection is text again: the logon after
// the drop succeeds at its first attempt, whether a new Connect makes it or
// the reconnect timer (30 s would be the request limit of a logon that is
// not understood).
TEST_F(Server, BinaryModeEndsWithItsConnection)
{
    const std::string stray = "\xEF\x01 stray\r\n";
    const auto requestsOf = [&](int connection, const std::string &name) {
        int n = 0;
        for (const auto &r : fake.Requests())
            n += r.connection == connection && r.name == name;
        return n;
    };

    SCOPED_TRACE("through Connect");
    fake.Ignore("GETSERVERVERSION");
    std::thread server([&] {
        if (fake.WaitForLines(1))
            fake.PushRaw(stray);
        fake.DropConnections();
    });
    EXPECT_EQ(app->Connect(), E_CONNECTFAILED);
    server.join();
    takeErrorText();
    fake.Unscript("GETSERVERVERSION");
    EXPECT_EQ(app->Connect(), S_OK) << takeErrorText().toStdString();
    EXPECT_EQ(requestsOf(2, "GETSERVERVERSION"), 1);

    SCOPED_TRACE("through the reconnect timer");
    advise(app, &sink);
    fake.PushRaw(stray);
    fake.DropConnections();
    ASSERT_TRUE(ctitest::PumpUntil([&] { return sink.seen.contains("12"); }, test::kHangGuardMs)) << "no reconnect";
    EXPECT_EQ(sink.seen, (QStringList{"13", "12"}));
    EXPECT_EQ(requestsOf(3, "GETSERVERVERSION"), 1);
}

TEST_F(Server, HundredDropsLeaveThreadsAndDescriptorsAsTheyWere)
{
    ASSERT_EQ(app->Connect(), S_OK);
    advise(app, &sink);
    ctitest::PumpUntil([] { return false; }, 200);
    const int threads = countOf("/proc/self/task"), fds = countOf("/proc/self/fd");
    for (int i = 1; i <= 100; ++i) {
        fake.DropConnections();
        ASSERT_TRUE(ctitest::PumpUntil([&] { return sink.seen.count("12") == i; })) << i;
    }
    EXPECT_EQ(sink.seen.count("13"), 100);
    EXPECT_TRUE(ctitest::PumpUntil(
        [&] { return countOf("/proc/self/task") <= threads && countOf("/proc/self/fd") <= fds; }, 20000))
        << countOf("/proc/self/task") << " threads, " << countOf("/proc/self/fd") << " descriptors";
}

// What a server that is still starting or refuses the logon answers; each
// reconnect attempt after a drop fails with it.
struct Refusal {
    const char *name;
    const char *request;
    FakeCtiServer::Fields answer;
};

const Refusal refusals[] = {
    {"no-line", "LINEDETAILS", {{"REPLY", FakeCtiServer::Number(-22)}}},
    {"no-lines-yet", "NUMLINES", {{"NUMLINES", FakeCtiServer::Number(0)}}},
    {"logon-refused", "LOGIN", {{"REPLY", FakeCtiServer::Number(vaneLOGIN_INVALIDPASS)}}},
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class FailedAttempts : public Server, public ::testing::WithParamInterface<Refusal> {
protected:
    int logins() const
    {
        const auto names = fake.RequestNames();
        return int(std::count(names.begin(), names.end(), "LOGIN"));
    }
    bool backTo(int threads, int fds) const
    {
        return countOf("/proc/self/task") <= threads && countOf("/proc/self/fd") <= fds;
    }
};

TEST_P(FailedAttempts, LeaveNothingBehindFireNothingAndOneReconnectEnds)
{
    ASSERT_EQ(app->Connect(), S_OK);
    ILine *l = line("20");
    l->Open();
    l->Release();
    advise(app, &sink);
    ctitest::PumpUntil([] { return false; }, 200);
    const int threads = countOf("/proc/self/task"), fds = countOf("/proc/self/fd");

    fake.Reply(GetParam().request, GetParam().answer);
    fake.ClearTranscript();
    fake.DropConnections();
    ASSERT_TRUE(ctitest::PumpUntil([&] { return logins() >= 20; }, 60000)) << logins();
    EXPECT_LE(fake.MaxConnections(), 1);
    EXPECT_EQ(sink.seen.join(','), "13");
    // Between attempts nothing is left of them, nor of the dropped connection.
    EXPECT_TRUE(ctitest::PumpUntil([&] { return backTo(threads, fds); }, 20000))
        << countOf("/proc/self/task") << " threads, " << countOf("/proc/self/fd") << " descriptors";

    fake.Unscript(GetParam().request);
    ASSERT_TRUE(ctitest::PumpUntil([&] { return sink.seen.contains("12"); }, 20000));
    ctitest::PumpUntil([] { return false; }, 500); // a few more ticks
    EXPECT_EQ(sink.seen.join(','), "13,12");
    EXPECT_EQ(fake.ConnectionCount(), 1);
    EXPECT_LE(fake.MaxConnections(), 1);
    // One connection carries the events: each reaches the client once.
    offer("CNCALLOFFERING", 1, 71);
    offer("CNCALLDESTROYED", 1, 71);
    ASSERT_TRUE(ctitest::PumpUntil([&] { return sink.seen.size() >= 4; }));
    ctitest::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(sink.seen.mid(2).join(','), "7 71 4 555 0301234,3 71 8 555 0301234");
    EXPECT_TRUE(ctitest::PumpUntil([&] { return backTo(threads, fds); }, 20000))
        << countOf("/proc/self/task") << " threads, " << countOf("/proc/self/fd") << " descriptors";
}

INSTANTIATE_TEST_SUITE_P(AfterADrop, FailedAttempts, ::testing::ValuesIn(refusals),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A Connect that fails leaves no connection, and its Application never
// connects by itself: neither a later drop nor the timer brings one.
TEST_P(FailedAttempts, FailedConnectLeavesNoConnectionAndNeverReconnects)
{
    advise(app, &sink);
    fake.Reply(GetParam().request, GetParam().answer);
    EXPECT_NE(app->Connect(), S_OK);
    takeErrorText();
    ASSERT_TRUE(fake.WaitForConnections(0, 20000));
    const int accepted = fake.AcceptedCount();
    fake.Unscript(GetParam().request);
    fake.DropConnections();
    ctitest::PumpUntil([] { return false; }, 1000); // ten ticks
    EXPECT_EQ(fake.AcceptedCount(), accepted);
    EXPECT_EQ(sink.seen.join(','), "");

    // A later Connect is the only one that connects.
    EXPECT_EQ(app->Connect(), S_OK);
    EXPECT_EQ(fake.ConnectionCount(), 1);
    ILines *lines = nullptr;
    app->get_Lines(&lines);
    LONG count = 0;
    lines->get_Count(&count);
    lines->Release();
    EXPECT_EQ(count, 2);
}

TEST_F(Server, ReleasingDuringAPendingReconnectStopsIt)
{
    ASSERT_EQ(app->Connect(), S_OK);
    advise(app, &sink);
    fake.Stop();
    ASSERT_TRUE(ctitest::PumpUntil([&] { return sink.seen.contains("13"); }));
    app->Release();
    app = nullptr;
    const int accepted = fake.AcceptedCount();
    ASSERT_TRUE(fake.Start());
    ctitest::PumpUntil([] { return false; }, 500);
    EXPECT_FALSE(sink.seen.contains("12"));
    EXPECT_EQ(fake.AcceptedCount(), accepted);
}

// A client drops its last reference inside each event as the server sends
// it: the other sink still gets that event once, and nothing reads freed memory.
TEST_F(Server, ReleasingTheApplicationInsideAServerEventStillReachesTheOtherSink)
{
    const std::map<QString, const char *> callEvents{
        {"1", "CNCALLBUSY"},     {"2", "CNCALLCONNECTED"},      {"3", "CNCALLDESTROYED"},
        {"4", "CNCALLDIALING"},  {"5", "CNCALLDISCONNECT"},     {"6", "CNCALLHOLD"},
        {"7", "CNCALLOFFERING"}, {"8", "CNCALLRINGBACK"},       {"9", "CNREMOTEPARTYCHANGED"},
        {"11", "CNCALLCONFERENCED"}};
    for (const QString event : {"13", "12", "10", "1", "2", "3", "4", "5", "6", "7", "8", "9", "11"}) {
        if (!app) {
            ASSERT_EQ(CApplication::create(IID_IApplication, reinterpret_cast<void **>(&app)), S_OK);
            setServer(fake.Address(), fake.Port());
        }
        ASSERT_EQ(app->Connect(), S_OK) << event.toStdString();
        ILine *l = line("20");
        l->Open();
        l->Release();
        EventSink releasing, other;
        releasing.onEvent = [&] {
            if (app && releasing.seen.last().section(' ', 0, 0) == event) {
                app->Release(); // the client's last reference
                app = nullptr;
            }
        };
        advise(app, &releasing);
        advise(app, &other);
        if (event == "10") {
            fake.PushEvent("NEWUSERMESSAGE", {});
        } else if (callEvents.count(event)) {
            offer(callEvents.at(event), 1, 5);
        } else {
            fake.Stop();
            if (event == "12") {
                ASSERT_TRUE(ctitest::PumpUntil([&] { return other.seen.contains("13"); }));
                ASSERT_TRUE(fake.Start());
            }
        }
        ASSERT_TRUE(ctitest::PumpUntil([&] { return app == nullptr && !other.seen.isEmpty() &&
                                                    other.seen.last().section(' ', 0, 0) == event; }))
            << event.toStdString();
        ctitest::PumpUntil([] { return false; }, 300); // the deferred end of the link runs
        EXPECT_EQ(releasing.seen, other.seen) << event.toStdString();
        EXPECT_EQ(other.refs, 1u) << event.toStdString();
        if (event == "13") {
            ASSERT_TRUE(fake.Start());
        }
    }
}

// One sink unadvises the other inside an event: the other is not called for it.
TEST_F(Server, ASinkUnadvisedInsideAnEventIsNotCalledForIt)
{
    ASSERT_EQ(app->Connect(), S_OK);
    EventSink first, second;
    advise(app, &first);
    const std::uint32_t cookie = advise(app, &second);
    first.onEvent = [&] {
        IConnectionPointContainer *cpc = nullptr;
        app->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&cpc));
        IConnectionPoint *cp = nullptr;
        cpc->FindConnectionPoint(DIID__IApplicationEvents, &cp);
        cp->Unadvise(cookie);
        cp->Release();
        cpc->Release();
        app->Release();
        app = nullptr;
    };
    fake.PushEvent("NEWUSERMESSAGE", {});
    ASSERT_TRUE(ctitest::PumpUntil([&] { return app == nullptr; }));
    ctitest::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(first.seen, QStringList{"10"});
    EXPECT_TRUE(second.seen.isEmpty());
    EXPECT_EQ(second.refs, 1u);
}

TEST_F(Server, WatcherCreatesByProgIdOpensEveryLineAndPrintsEvents)
{
    app->Release();
    app = nullptr;
    QProcess watch;
    watch.setProcessChannelMode(QProcess::MergedChannels);
    watch.start(qEnvironmentVariable("ARDENA_BIN_DIR") + "/pylonex-watch",
                {"--register", "--seconds", "3", QString::fromStdString(fake.Address()), QString::number(fake.Port())});
    ASSERT_TRUE(watch.waitForStarted());
    // Both lines opened, then one offered call.
    ASSERT_TRUE(ctitest::PumpUntil([&] {
        const auto names = fake.RequestNames();
        return std::count(names.begin(), names.end(), "LINENEWCALLS") == 2;
    }));
    offer("CNCALLOFFERING", 2, 8);
    ASSERT_TRUE(watch.waitForFinished(int(test::hangGuardMs(3000))));
    const QString out = QString::fromUtf8(watch.readAll());
    EXPECT_TRUE(out.contains("line 100 (Empfang): open")) << out.toStdString();
    EXPECT_TRUE(out.contains("line 20 (Zentrale): open")) << out.toStdString();
    EXPECT_TRUE(out.contains("OnCallOffering line=100 id=8 state=4 local=555 current=0301234")) << out.toStdString();
}

} // namespace
