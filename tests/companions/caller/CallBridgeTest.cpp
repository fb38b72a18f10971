// The bridge against the scripted CTI server through the registered telephony library.
#include "companions/caller/CallBridge.h"
#include "platform/Clock.h"
#include "platform/com/ErrorInfo.h"
#include "tests/companions/caller/CallerTestSupport.h"

#include <QCoreApplication>
#include <algorithm>

using namespace callertest;

namespace {

// One QCoreApplication serves the whole test program. It is made on the first call and never
// deleted. argc and argv are static because QCoreApplication requires them to stay valid for as
// long as the application object lives.
QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "caller-test";
    static char *argv[] = {name, nullptr};
    static auto *app = new QCoreApplication(argc, argv);
    return *app;
}

// Each Start records one desk start the bridge asked for. The defaulted == lets the tests compare
// whole lists of starts at once.
struct Start {
    QString program;
    QStringList arguments;
    bool operator==(const Start &) const = default;
};

class Bridge : public testing::Test {
protected:
    void SetUp() override
    {
        // App() runs first, so the application exists before any bridge signal is connected or any
        // event is pumped.
        App();
        ASSERT_TRUE(library.registered);
        ServeTwoLines(fake);
        ASSERT_TRUE(fake.Start());
        // The starter records every desk start in `starts` instead of running a program, and it
        // answers with an empty QString.
        bridge.SetDeskStarter([this](const QString &program, const QStringList &arguments) {
            starts.push_back({program, arguments});
            return QString();
        });
        QObject::connect(&bridge, &CallBridge::AppendLog, [this](const QString &line) { log << line; });
        // Each status entry is the panel number written straight before its text, so "2connected"
        // means panel 2 showed "connected".
        QObject::connect(&bridge, &CallBridge::StatusText,
                         [this](int panel, const QString &text) { status << QString::number(panel) + text; });
        QObject::connect(&bridge, &CallBridge::ShowBalloonTip,
                         [this](const QString &m, const QString &t, int icon, qint64 timeOut) {
                             // Each balloon is recorded as message|title|icon|timeout, for example
                             // "...|2|30000" for a disconnect.
                             balloons << QString("%1|%2|%3|%4").arg(m, t).arg(icon).arg(timeOut);
                         });
    }
    // Brings the bridge to the point where it is monitoring both lines, then clears log and
    // status. The tests that use this see only what their own events cause.
    void ConnectAndOpen()
    {
        ASSERT_TRUE(bridge.Connect(QString::fromStdString(fake.Address()), "ann", "geheim"));
        bridge.OpenLines();
        ASSERT_TRUE(BothLinesReport());
        bridge.ReportConnected();
        log.clear();
        status.clear();
    }
    // Each line's call events are asked for once it is opened (the last
    // request may still be on its way).
    bool BothLinesReport()
    {
        // With the two lines the fake serves, exactly two LINENEWCALLS requests mean that both
        // lines were opened and asked for their call events.
        return PumpUntil([&] {
            const auto names = fake.RequestNames();
            return std::count(names.begin(), names.end(), "LINENEWCALLS") == 2;
        });
    }
    // Waits for n log lines.
    bool LogLines(int n) { return PumpUntil([&] { return log.size() >= n; }); }

    // The ManualClock is installed through ScopedClock, so every logged time stamp is the same
    // fixed instant that the expectations spell out.
    ManualClock clock;
    ScopedClock scoped{clock};
    RegisteredLibrary library;
    // The fake listens on NetHost(17) at the bridge's TapiPort; NetHost(18) is used below as an
    // address where nothing listens.
    FakeCtiServer fake{NetHost(17), CallBridge::TapiPort};
    // With the folder "/opt/ardena", the expected desk program becomes "/opt/ardena/ardena".
    CallBridge bridge{"/opt/ardena"};
    std::vector<Start> starts;
    QStringList log, status, balloons;
};

TEST_F(Bridge, LogsOnOpensEveryLineAndReportsTheFirst)
{
    ASSERT_TRUE(bridge.Connect(QString::fromStdString(fake.Address()), "ann", "geheim"));
    bridge.OpenLines();
    // Checks the user and password the bridge sent with each LOGIN request.
    for (const auto &r : fake.Requests()) {
        if (r.name == "LOGIN") {
            EXPECT_EQ(r.Field("USER"), "ann");
            EXPECT_EQ(r.Field("PASSWORD"), "geheim");
        }
    }
    EXPECT_TRUE(BothLinesReport());
    bridge.ReportConnected();
    const QString at = "2024-05-17 10:00:00";
    // Status fills three panels: the server, the state, and the first line's number, 20. That is
    // the only line reported, although both lines are opened.
    EXPECT_EQ(status, (QStringList{"1 TAPI server: " + QString::fromStdString(fake.Address()), "2 connected",
                                   "3 monitoring line: 20"}));
    // The log opens with a line of 59 asterisks and a bare time stamp, and it ends with a bare
    // time stamp.
    EXPECT_EQ(log, (QStringList{at + " " + QString(59, '*'), at,
                                at + " connected to: " + QString::fromStdString(fake.Address()),
                                at + " monitoring line: 20", at}));
    EXPECT_FALSE(bridge.DndMode());
}

TEST_F(Bridge, EveryCallEventStartsTheDeskOnEveryLine)
{
    ConnectAndOpen();
    PushCall(fake, "CNCALLOFFERING", 1, 17, "555", "0301234");
    PushCall(fake, "CNCALLCONNECTED", 1, 17, "555", "0301234");
    PushCall(fake, "CNCALLDESTROYED", 1, 17, "555", "0301234");
    // A call on the second line that rings and is not answered; no caller number, id 0.
    PushCall(fake, "CNCALLOFFERING", 2, 0, "556", "");
    PushCall(fake, "CNCALLDIALING", 2, 9, "556", ""); // not handled
    PushCall(fake, "CNCALLDESTROYED", 2, 0, "556", "");
    ASSERT_TRUE(LogLines(5));
    const QString desk = "/opt/ardena/ardena";
    // When the caller number is empty, the call id is added as a fourth word, for example {"/inc",
    // "556", "", "0"}.
    EXPECT_EQ(starts, (std::vector<Start>{{desk, {"/inc", "555", "0301234"}},
                                          {desk, {"/con", "555", "0301234"}},
                                          {desk, {"/end", "555", "0301234"}},
                                          {desk, {"/inc", "556", "", "0"}},
                                          {desk, {"/end", "556", "", "0"}}}));
    const QString at = "2024-05-17 10:00:00";
    EXPECT_EQ(log, (QStringList{at + " Offering Event on 20 for 555 from 0301234 (ID: 17)",
                                at + " Connected Event on 20 for 555 from 0301234 (ID: 17)",
                                at + " Destroyed Event on 20 for 555 from 0301234 (ID: 17)",
                                at + " Offering Event on 100 for 556 from  (ID: 0)",
                                at + " Destroyed Event on 100 for 556 from  (ID: 0)"}));
}

TEST_F(Bridge, DoNotDisturbLogsButStartsNothing)
{
    ConnectAndOpen();
    // SwitchDndMode answers the new state: true when switched on here, false when switched off
    // below.
    EXPECT_TRUE(bridge.SwitchDndMode());
    PushCall(fake, "CNCALLOFFERING", 1, -5, "555", "0301234");
    ASSERT_TRUE(LogLines(1));
    // A negative id is written with no blank after "ID:".
    EXPECT_TRUE(log[0].endsWith(" Offering Event on 20 for 555 from 0301234 (ID:-5)"));
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(bridge.SwitchDndMode());
    PushCall(fake, "CNCALLDESTROYED", 1, -5, "555", "0301234");
    ASSERT_TRUE(LogLines(2));
    // Once do-not-disturb is off, the destroyed event starts the desk again.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].arguments, (QStringList{"/end", "555", "0301234"}));
}

TEST_F(Bridge, ConnectFailuresAnswerFalseAndLeaveNoErrorText)
{
    // Both an unreachable host and a refused login make Connect return false, and GetErrorInfo
    // then does not answer S_OK.
    EXPECT_FALSE(bridge.Connect(QString::fromStdString(NetHost(18)), "ann", "geheim")) << "nobody listens there";
    IErrorInfo *info = nullptr;
    EXPECT_NE(GetErrorInfo(0, &info), S_OK);
    bridge.Dispose();

    // The fake answers every later LOGIN with REPLY -20, which the bridge takes as a refusal.
    fake.Reply("LOGIN", {{"REPLY", FakeCtiServer::Number(-20)}});
    EXPECT_FALSE(bridge.Connect(QString::fromStdString(fake.Address()), "ann", "wrong"));
    EXPECT_NE(GetErrorInfo(0, &info), S_OK);

    EXPECT_EQ(CallBridge::ConnectFailureText("tapi.example"),
              "TAPI server on 'tapi.example' is not availible.\r\nPlease check your settings!\r\n\r\n"
              "You can change the TAPI server host in Ardena II, under Configuration -> Other settings -> "
              "TAPI server host.");
}

TEST_F(Bridge, LostAndRegainedConnectionShowBalloonsStatusAndLog)
{
    ConnectAndOpen();
    // The disconnect balloon uses icon 2, the reconnect balloon icon 1, and both use a timeout of
    // 30000.
    fake.DropConnections();
    ASSERT_TRUE(LogLines(1));
    EXPECT_EQ(balloons, QStringList{"You will not get notified about incoming calls\r\nuntil the TAPI server is "
                                    "availible again!|Ardena II Caller - TAPI server disconnected!|2|30000"});
    EXPECT_EQ(status, QStringList{"2disconnected"});
    EXPECT_EQ(log, QStringList{"2024-05-17 10:00:00 TAPI server disconnected!"});

    // The library logs on again on its own 5-second timer.
    ASSERT_TRUE(PumpUntil([&] { return log.size() == 2; }, 15000));
    EXPECT_EQ(balloons.last(), "Connection to TAPI server re-established!\r\nYou will get notified about incoming "
                               "calls now!|Ardena II Caller - TAPI server connected!|1|30000");
    EXPECT_EQ(status.last(), "2connected");
    EXPECT_EQ(log.last(), "2024-05-17 10:00:00 TAPI server reconnected!");
}

// The bridge with the desk program of a folder, against the same server.
class BridgeDesk : public Bridge {};

// Uses the echo desk, which wraps each argument in angle brackets. "<12 34;$(x)>" therefore shows
// that the whole caller number arrived as one word. "</end><555><><4>" shows that an empty number
// stays an empty word and the id follows it.
TEST_F(BridgeDesk, StartsTheDeskBesideItWithEachWordAsItCame)
{
    EchoDeskFolder folder;
    CallBridge bridge(folder.path());
    ASSERT_TRUE(bridge.DeskProgramExists());
    // DeskProgramExists is false for a folder that does not exist.
    EXPECT_FALSE(CallBridge(folder.path() + "/missing").DeskProgramExists());

    ASSERT_TRUE(bridge.Connect(QString::fromStdString(fake.Address()), "ann", "geheim"));
    bridge.OpenLines();
    // Blanks and shell characters stay inside their word: no shell sees them.
    PushCall(fake, "CNCALLOFFERING", 1, 4, "555", "12 34;$(x)");
    PushCall(fake, "CNCALLDESTROYED", 1, 4, "555", "");
    ASSERT_TRUE(PumpUntil([&] { return folder.Starts().size() == 2; }, 10000));
    EXPECT_EQ(folder.Starts(), (QStringList{"</inc><555><12 34;$(x)>", "</end><555><><4>"}));
}

// A desk that cannot be started leaves its trace in the event log.
TEST_F(BridgeDesk, ADeskThatCannotStartIsLogged)
{
    // The desk file exists but is only readable and writable by its owner. Starting it fails, and
    // the bridge logs "Cannot start <path>: " followed by the system's reason.
    QTemporaryDir folder;
    QFile desk(folder.filePath("ardena"));
    ASSERT_TRUE(desk.open(QIODevice::WriteOnly));
    desk.write("#!/bin/sh\n");
    desk.close();
    desk.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); // not executable

    CallBridge bridge(folder.path());
    QStringList log;
    QObject::connect(&bridge, &CallBridge::AppendLog, [&](const QString &line) { log << line; });
    ASSERT_TRUE(bridge.Connect(QString::fromStdString(fake.Address()), "ann", "geheim"));
    bridge.OpenLines();
    PushCall(fake, "CNCALLCONNECTED", 1, 4, "555", "0301234");
    // Two lines are awaited: the event, then the failure to start.
    ASSERT_TRUE(PumpUntil([&] { return log.size() >= 2; }));
    EXPECT_TRUE(log[0].endsWith(" Connected Event on 20 for 555 from 0301234 (ID: 4)"));
    EXPECT_TRUE(log[1].contains(" Cannot start " + desk.fileName() + ": ")) << qPrintable(log[1]);
    EXPECT_TRUE(log[1].contains("Permission denied")) << qPrintable(log[1]);
}

} // namespace
