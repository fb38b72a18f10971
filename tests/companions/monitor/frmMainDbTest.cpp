// The monitor's window against the real database and the fake CTI server: start-up, line states, clicks, settings.
#include "common/ComputerName.h"
#include "companions/monitor/frmAbout.h"
#include "companions/monitor/frmMain.h"
#include "companions/monitor/frmSettings.h"
#include "companions/tray/frmSysTray.h"
#include "platform/Registry.h"
#include "platform/gui/MessageBox.h"
#include "telephony/com/CApplication.h"
#include "telephony/com/VaneCTIApp3.h"
#include "telephony/cti/ETagMessage.h"
#include "telephony/cti/EServerSettings.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/TempAppData.h"
#include "tests/companions/tray/RecordingTrayShell.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TimeBounds.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace monitor;

namespace {

std::string netHost(int last)
{
    const char *net = std::getenv("ARDENA_TEST_NET");
    return std::string(net && *net ? net : "127.0.0") + "." + std::to_string(last);
}

// Runs the Qt event loop in slices of at most 5 ms, with a 1 ms sleep between them, until done
// holds, so that events the fake server pushes can reach the window. It returns false once more
// than timeoutMs has passed. The time is only checked between slices, so a wait can run slightly
// past the limit.
bool pumpUntil(const std::function<bool()> &done, int timeoutMs = test::kHangGuardMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Factory handed to frmMain so the monitor builds the telephony application object in this process
// and talks to the fake server through it.
HRESULT createDirect(IApplication **out)
{
    return pylonex::CApplication::create(IID_IApplication, reinterpret_cast<void **>(out));
}

// One line the fake lists: its id, its number text (also used as the pickup number and, behind an
// "L", as the line name) and its display name.
struct TestLine {
    int id;
    const char *number;
    const char *displayName;
};

// Lines of the monitor's logon, in the order the library lists them (by
// number text); the short logon under the computer name (the second
// connection) has line 23 as its first line.
const TestLine lines[] = {{1, "0201", "Chef D"}, {2, "20", "Zentrale"}, {3, "23", "Empfang"}};

// Each test gets its own registry hives, settings file, freshly reset database, fake CTI server
// and recording tray shell. The window is only built when a test calls load(), so a test can
// rewrite the settings file or script the fake first.
class MonitorDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        // The hive variables are set before any Registry write, so the writes below go into the
        // temporary hive files.
        setenv("ARDENA_MACHINE_HIVE", qPrintable(hives.filePath("machine.reg")), 1);
        setenv("ARDENA_USER_HIVE", qPrintable(hives.filePath("user.reg")), 1);
        platform::Registry::writeString(platform::Hive::User, EServerSettings::kAdminKey, "Server", "x");
        platform::Registry::writeDword(platform::Hive::User, EServerSettings::kAdminKey, "ConnectionType", 2);
        // A short reconnect period lets LostAndRegainedServerShowBalloons see the reconnection
        // within its wait. TearDown sets it back to 0.
        VaneCTIApp3::SetReconnectPeriod(100);
        test::TestDatabase::reset();
        // The TAPI host is written after the reset, so the value the monitor reads is the fake's
        // address.
        setTapiServer(QString::fromStdString(fake.Address()));
        writeIni("[ardena]\r\nSQLServer=" + test::TestDatabase::host().toLatin1() + "\r\n");
        // Lines are scripted before Start, so the first request on any connection already finds
        // them.
        scriptLines();
        ASSERT_TRUE(fake.Start());
        MessageBox::clear();
        // Message boxes are recorded rather than shown. Tests read them through
        // MessageBox::shown(), which has just been cleared.
        MessageBox::script();
        // Install fills shell with the recording shell that the window's tray icon talks to.
        tray::RecordingTrayShell::Install(&shell);
    }
    void TearDown() override
    {
        // The form goes first, while the shell is still installed, because ending it removes its
        // tray icon through the shell.
        window.reset();
        tray::RecordingTrayShell::Uninstall();
        MessageBox::unscript();
        VaneCTIApp3::SetReconnectPeriod(0);
    }

    void scriptLines()
    {
        std::vector<FakeCtiServer::Line> list;
        for (const TestLine &l : lines)
            list.push_back({l.id, std::string("L") + l.number, l.displayName, l.number, 0});
        fake.SetLines(list);
        fake.Script("LINEDETAILS2", [](const FakeCtiServer::Request &r) -> std::optional<FakeCtiServer::Fields> {
            for (const TestLine &l : lines)
                if (FakeCtiServer::Number(l.id) == r.Field("LINEID")) {
                    // Only one line per connection carries ACCESS 0x8: line id 3 (number 23) on
                    // connection 2, and line id 2 on any other connection. This is how the short
                    // logon's first line becomes 23.
                    const bool first = r.connection == 2 ? l.id == 3 : l.id == 2;
                    return FakeCtiServer::Fields{{"LINENAME", FakeCtiServer::Text(std::string("L") + l.number)},
                                                 {"DISPLAYNAME", FakeCtiServer::Text(l.displayName)},
                                                 {"PICKUPNUMBER", FakeCtiServer::Text(l.number)},
                                                 {"ACCESS", FakeCtiServer::Number(first ? 0x8 : 0)},
                                                 {"REPLY", FakeCtiServer::Number(0)}};
                }
            // Any id not in the list gets REPLY -22, the same failure reply the click test uses
            // for LINEMAKECALL.
            return FakeCtiServer::Fields{{"REPLY", FakeCtiServer::Number(-22)}};
        });
    }

    // Updates the TAPIServer column of every row of the settings table, through a root connection
    // to ardena_master.
    static void setTapiServer(const QString &host)
    {
        db::Connection root;
        test::TestDatabase::connectRoot(root, QStringLiteral("ardena_master"));
        root.Execute(QStringLiteral("update `settings` set TAPIServer=?"), {host});
    }
    // Creates the "Ardena II" folder first so the file can be opened. Truncate replaces any
    // earlier text. A failed open fails the test and returns without writing.
    void writeIni(const QByteArray &text)
    {
        QDir().mkpath(appData.path() + QStringLiteral("/Ardena II"));
        QFile ini(appData.iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
    }
    // An unreadable or missing file reads as an empty array, so comparisons still run.
    QByteArray iniText() const
    {
        QFile ini(appData.iniPath());
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }
    // True if any request in the fake's transcript has this name and field value. Values are
    // compared in the fake's encoded form, which is why callers wrap them in Text or Number.
    bool sent(const std::string &name, const std::string &field, const std::string &value) const
    {
        for (const auto &r : fake.Requests())
            if (r.name == name && r.Field(field) == value)
                return true;
        return false;
    }
    // Every pushed call has local number 555 and remote number 0301234. The remote number is sent
    // as escaped tag text, which is why the line box shows "555 < 0301234" for an inbound call and
    // "555 > 0301234" when outbound is 1.
    void event(const char *name, int lineId, int callId, int outbound = 0)
    {
        const std::string contact = ETagMessage::EscapeText("<CurrentNumberSC>0301234</CurrentNumberSC>");
        fake.PushEvent(name, {{"LINEID", FakeCtiServer::Number(lineId)},
                              {"CALLID", FakeCtiServer::Number(callId)},
                              {"LOCALNR", FakeCtiServer::Text("555")},
                              {"OUTBOUND", FakeCtiServer::Number(outbound)},
                              {"REMOTECONTACT", contact}});
    }
    // Loads the window; false when it ended.
    bool load()
    {
        // A second call replaces the earlier form. The new one is built before the old one is
        // destroyed.
        window = std::make_unique<frmMain>(createDirect);
        return window->Form_Load();
    }

    QTemporaryDir hives;
    test::TempAppData appData;
    FakeCtiServer fake{netHost(27), 7202};
    std::unique_ptr<frmMain> window;
    tray::RecordingTrayShell *shell = nullptr;
};

TEST_F(MonitorDbTest, StartUpBuildsTheGridAndFindsTheOwnLine)
{
    // The key AlternativeName(201) names the line listed as "0201": the keys, like the button
    // captions, use the number without its leading zero.
    writeIni("[ardena]\r\nSQLServer=" + test::TestDatabase::host().toLatin1() +
             "\r\n[ar-monitor]\r\nAlternativeName(201)=Boss\r\nAlternativeName(23)=\r\nPosX=1500\r\nPosY=300\r\n");
    ASSERT_TRUE(load());
    frmMain &w = *window;
    EXPECT_EQ(w.state.tapiServerHost, QString::fromStdString(fake.Address()));
    // The own line is the first line of the short logon, 23, as scripted in scriptLines.
    EXPECT_EQ(w.state.localLine, QStringLiteral("23"));
    ASSERT_EQ(w.state.lineCount, 3);
    // The line arrays count from 1; the stored number keeps its leading zero even though the
    // caption drops it.
    EXPECT_EQ(w.state.lineNumbers[1], "0201");
    const QStringList captions{w.cmdMSN[1]->text(), w.cmdMSN[2]->text(), w.cmdMSN[3]->text()};
    EXPECT_EQ(captions, (QStringList{"201", "20", "23"}));
    const QStringList titles{w.frmMSN[1]->title(), w.frmMSN[2]->title(), w.frmMSN[3]->title()};
    EXPECT_EQ(titles, (QStringList{"Boss", "Zentrale", ""})); // a present, empty name stays empty
    EXPECT_EQ(w.BackColor(2), Green);
    EXPECT_EQ(w.frmMSN[3]->pos(), QPoint(6, 140)); // Left 100, Top 2100 twips
    EXPECT_EQ(w.size(), QSize(166, 233));          // 2500 x 3500 twips
    EXPECT_EQ(w.pos(), QPoint(20, 100));
    EXPECT_FALSE(w.IsOnTop());
    // No Transparency key was written, yet both the window and the settings slider read 230.
    EXPECT_EQ(w.Transparency(), 230);
    EXPECT_EQ(w.settingsDialog->sldTransp->value(), 230);
    // The monitor's own logon from the settings' defaults, the short one under the computer's name.
    EXPECT_TRUE(sent("LOGIN", "USER", FakeCtiServer::Text("ardenamonitor")));
    // The second LOGIN uses the computer's name as read in this test process.
    EXPECT_TRUE(sent("LOGIN", "USER", FakeCtiServer::Text(GetComputerNameString().toStdString())));
    EXPECT_TRUE(MessageBox::shown().empty());
    // The tray menu and tip.
    QStringList menu;
    // Each menu item becomes "text=data", with an untitled separator written as "-", so one list
    // comparison checks both order and commands.
    for (const QAction *item : w.m_frmSysTray->mnuSysTray)
        menu << (item->isSeparator() && item->text().isEmpty() ? "-" : item->text()) + "=" + item->data().toString();
    EXPECT_EQ(menu, (QStringList{"&Open Ardena II Monitor...=open", "-=", "Settings...=settings", "About...=about",
                                 "-=", "&Close=close"}));
    // Index 0 is the "&Open" entry, the one a double click runs.
    EXPECT_EQ(w.m_frmSysTray->DefaultMenuIndex(), 0);
    EXPECT_EQ(w.m_frmSysTray->ToolTip(), "Ardena II Monitor");
    EXPECT_TRUE(shell->IconShown());
}

TEST_F(MonitorDbTest, LostAndRegainedServerShowBalloons)
{
    ASSERT_TRUE(load());
    // A line is set ringing first, so the test can show the drop leaves it untouched.
    event("CNCALLOFFERING", 2, 5);
    ASSERT_TRUE(pumpUntil([&] { return window->state.lineState[2] == Offering; }));
    fake.DropConnections();
    // Two info balloons are expected: one when the connection drops and one when the short
    // reconnect period brings it back.
    ASSERT_TRUE(pumpUntil([&] { return shell->Modified(tray::NIF_INFO).size() == 2; }));
    const auto balloons = shell->Modified(tray::NIF_INFO);
    EXPECT_EQ(balloons[0].szInfoTitle, "Ardena II Monitor - TAPI server disconnected!");
    EXPECT_EQ(balloons[0].szInfo,
              "You will not get notified about incoming calls\r\nuntil the TAPI server is availible again!");
    EXPECT_EQ(balloons[0].dwInfoFlags, 2u);
    EXPECT_EQ(balloons[0].uTimeoutOrVersion, 30000u);
    EXPECT_EQ(balloons[1].szInfoTitle, "Ardena II Monitor - TAPI server connected!");
    EXPECT_EQ(balloons[1].szInfo,
              "Connection to TAPI server re-established!\r\nYou will get notified about incoming calls now!");
    EXPECT_EQ(balloons[1].dwInfoFlags, 1u);
    // The grid is left as it was: the ringing line keeps blinking.
    EXPECT_EQ(window->state.lineState[2], Offering);
    EXPECT_TRUE(window->tmrBlink[2]->isActive());
}

TEST_F(MonitorDbTest, TrayIconOpensTheWindowAndTheMenu)
{
    ASSERT_TRUE(load());
    EXPECT_FALSE(window->isVisible());
    shell->Send(0x206); // right double click
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_FALSE(window->isVisible()); // the close box only hides it
    window->m_frmSysTray_MenuClick(0, QStringLiteral("open"));
    EXPECT_TRUE(window->isVisible());
    // Opening the menu brings the window to the foreground through the shell. An unchanged count
    // therefore shows no menu appeared.
    const int before = shell->foregroundCalls;
    shell->Send(0x202); // a left click does not open the menu
    EXPECT_EQ(shell->foregroundCalls, before);
}

TEST_F(MonitorDbTest, LineStatesFollowTheCallEvents)
{
    ASSERT_TRUE(load());
    frmMain &w = *window;
    event("CNCALLOFFERING", 2, 5);
    // Offering starts the blink timer but leaves the colour green. Each tmrBlink_Timer call then
    // swaps green and red, so two calls bring it back.
    ASSERT_TRUE(pumpUntil([&] { return w.state.lineState[2] == Offering; }));
    EXPECT_EQ(w.txtMSN[2]->text(), "555 < 0301234");
    EXPECT_TRUE(w.tmrBlink[2]->isActive());
    EXPECT_EQ(w.BackColor(2), Green); // the timer blinks it
    w.tmrBlink_Timer(2);
    EXPECT_EQ(w.BackColor(2), Red);
    w.tmrBlink_Timer(2);
    EXPECT_EQ(w.BackColor(2), Green);
    event("CNCALLCONNECTED", 2, 5);
    // Connected stops the blinking and leaves the line red. Destroyed returns it to idle green
    // with an empty box. An outbound dialing call shows yellow, with ">" instead of "<".
    ASSERT_TRUE(pumpUntil([&] { return w.state.lineState[2] == Connected; }));
    EXPECT_FALSE(w.tmrBlink[2]->isActive());
    EXPECT_EQ(w.BackColor(2), Red);
    event("CNCALLDESTROYED", 2, 5);
    ASSERT_TRUE(pumpUntil([&] { return w.state.lineState[2] == Idle; }));
    EXPECT_EQ(w.BackColor(2), Green);
    EXPECT_EQ(w.txtMSN[2]->text(), "");
    event("CNCALLDIALING", 1, 6, 1);
    ASSERT_TRUE(pumpUntil([&] { return w.state.lineState[1] == Dialing; }));
    EXPECT_EQ(w.BackColor(1), Yellow);
    EXPECT_EQ(w.txtMSN[1]->text(), "555 > 0301234");
}

// The requests of the clicks: the library's own start-up LINENEWCALLS may
// still arrive after the transcript was cleared.
std::vector<std::string> clickRequests(const FakeCtiServer &fake)
{
    std::vector<std::string> names = fake.RequestNames();
    // Only LINENEWCALLS is dropped; every other request, repeats included, is kept in order.
    std::erase(names, std::string("LINENEWCALLS"));
    return names;
}

TEST_F(MonitorDbTest, ClickCallsAnIdleLineAndTakesOverARingingOne)
{
    ASSERT_TRUE(load());
    frmMain &w = *window;
    // The transcript is cleared after loading, so only the requests caused by the clicks are
    // counted.
    fake.ClearTranscript();
    w.cmdMSN[3]->click(); // the own line: nothing
    w.cmdMSN[1]->click(); // idle: the own line calls it by its normalised number
    // The number sent is "201", the listed "0201" without its leading zero, dialled from line id
    // 3, the own line.
    EXPECT_TRUE(sent("LINEMAKECALL", "NUMBER", FakeCtiServer::Text("201")));
    EXPECT_TRUE(sent("LINEMAKECALL", "LINEID", FakeCtiServer::Number(3)));
    EXPECT_EQ(clickRequests(fake), std::vector<std::string>{"LINEMAKECALL"});
    EXPECT_EQ(w.state.lineState[1], Idle); // the click itself changes nothing

    event("CNCALLOFFERING", 1, 9);
    ASSERT_TRUE(pumpUntil([&] { return w.state.lineState[1] == Offering; }));
    fake.ClearTranscript();
    // The reply is queued before the click. LINEGETACTIVECALL answers call id 9, and the redirect
    // then sends that call to the own number 23.
    fake.Reply("LINEGETACTIVECALL", {{"REPLY", FakeCtiServer::Number(9)}});
    w.cmdMSN[1]->click(); // ringing: its call goes to the own line
    EXPECT_TRUE(sent("LINEGETACTIVECALL", "LINEID", FakeCtiServer::Number(1)));
    EXPECT_TRUE(sent("LINEREDIRECTCALL", "CALLID", FakeCtiServer::Number(9)));
    EXPECT_TRUE(sent("LINEREDIRECTCALL", "NUMBER", FakeCtiServer::Text("23")));

    event("CNCALLCONNECTED", 1, 9);
    ASSERT_TRUE(pumpUntil([&] { return w.state.lineState[1] == Connected; }));
    fake.ClearTranscript();
    fake.Reply("LINEMAKECALL", {{"REPLY", FakeCtiServer::Number(-22)}});
    w.cmdMSN[1]->click(); // connected: nothing
    w.cmdMSN[2]->click(); // fails at the server: no message
    EXPECT_EQ(clickRequests(fake), std::vector<std::string>{"LINEMAKECALL"});
    EXPECT_TRUE(MessageBox::shown().empty());
}

TEST_F(MonitorDbTest, StartUpFailuresEndTheProgramWithTheirMessage)
{
    // An empty SQLServer value ends the start-up before any server is contacted.
    writeIni("[ardena]\r\nSQLServer=\r\n");
    EXPECT_FALSE(load());
    EXPECT_TRUE(window->Ended());
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena II Monitor");
    EXPECT_EQ(MessageBox::shown()[0].text, "Configuration cannot be found!\r\nMake sure Ardena II is set up correctly.");

    MessageBox::clear();
    writeIni("[ardena]\r\nSQLServer=" + test::TestDatabase::host().toLatin1() + "\r\n");
    // netHost(28) differs from the fake's address (27), so the logon finds no server there and the
    // message names that host.
    const QString nobody = QString::fromStdString(netHost(28));
    setTapiServer(nobody);
    EXPECT_FALSE(load());
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].text,
              "Cannot connect to TAPI server on '" + nobody +
                  "'!\r\nPlease check your settings!\r\n\r\nYou can change the TAPI server host in Ardena II, under "
                  "Configuration -> Other settings -> TAPI server host.");
    // The failed start-ups leave the settings file exactly as written.
    EXPECT_EQ(iniText(), "[ardena]\r\nSQLServer=" + test::TestDatabase::host().toLatin1() + "\r\n");
}

TEST_F(MonitorDbTest, RefusedShortLogonLeavesNoOwnLineAndClicksDoNothing)
{
    // Connection 2, the short logon, is refused with REPLY 2, while the others succeed. This
    // leaves the monitor without an own line.
    fake.Script("LOGIN", [](const FakeCtiServer::Request &r) -> std::optional<FakeCtiServer::Fields> {
        return FakeCtiServer::Fields{{"REPLY", FakeCtiServer::Number(r.connection == 2 ? 2 : 0)}};
    });
    ASSERT_TRUE(load());
    EXPECT_FALSE(window->state.localLine);
    fake.ClearTranscript();
    window->cmdMSN[1]->click();
    // Without an own line, a click sends no request at all.
    EXPECT_TRUE(fake.RequestNames().empty());
    frmAbout about(window->state);
    EXPECT_EQ(about.lblInfos->text(),
              "Connected to TAPI server '" + QString::fromStdString(fake.Address()) + "'\r\nNo local line found!");
    EXPECT_EQ(about.lblAboutVersion->text(), "version 2.22d");
}

TEST_F(MonitorDbTest, SettingsDialogSavesAndTheGridIsRebuilt)
{
    ASSERT_TRUE(load());
    frmMain &w = *window;
    // execDialog stands in for the modal run of the dialog: the tray's settings command calls it
    // with the dialog and uses its return value as the result.
    w.execDialog = [&](QDialog &d) {
        auto &s = static_cast<frmSettings &>(d);
        EXPECT_EQ(s.txtLinesPerCol->text(), "10");
        EXPECT_EQ(s.fgrAltNames->item(0, 0)->text(), "0201");
        // "1.7" is stored as LinesPerCol=1, so each column holds one line and the three lines
        // stand in one row.
        s.txtLinesPerCol->setText("1.7");
        s.inputBox = [](const QString &prompt, const QString &) {
            EXPECT_EQ(prompt, "Please enter an alternative name for line '0201'\r\n"
                              "Leave the field blank for the original name.");
            return QStringLiteral("Boss");
        };
        s.fgrAltNames->setCurrentCell(0, 0);
        s.fgrAltNames_DblClick();
        s.chkOnTop->setChecked(true);
        s.sldTransp->setValue(180);
        // The on-top box and the slider take effect before Save.
        EXPECT_TRUE(w.IsOnTop()); // applied at once
        EXPECT_EQ(w.Transparency(), 180);
        s.cmdSave->click();
        return s.result();
    };
    w.m_frmSysTray_MenuClick(2, QStringLiteral("settings"));
    EXPECT_TRUE(iniText().contains("[ar-monitor]\r\nLinesPerCol=1\r\nAlternativeName(201)=Boss\r\nOnTop=1\r\n"
                                   "Transparency=180\r\n"));
    EXPECT_EQ(w.frmMSN[1]->title(), "Boss");
    EXPECT_EQ(w.frmMSN[3]->pos(), QPoint(313, 6)); // one row: Left 4700, Top 100 twips
    EXPECT_EQ(w.size(), QSize(473, 100));          // 7100 x 1500 twips
    ASSERT_NE(w.settingsDialog, nullptr);          // saved: kept for the next opening

    // Closed with its close box: nothing written, the dialog made anew next time.
    const QByteArray before = iniText();
    // The reopened dialog still shows "1.7" as typed, not the stored 1. Closing it keeps the
    // transparency set live (120) but writes nothing and drops the dialog.
    w.execDialog = [&](QDialog &d) {
        auto &s = static_cast<frmSettings &>(d);
        EXPECT_EQ(s.txtLinesPerCol->text(), "1.7"); // as it was saved
        s.sldTransp->setValue(120);
        s.txtLinesPerCol->setText("5");
        s.close();
        return s.result();
    };
    w.m_frmSysTray_MenuClick(2, QStringLiteral("settings"));
    EXPECT_EQ(iniText(), before);
    EXPECT_EQ(w.Transparency(), 120);
    EXPECT_EQ(w.settingsDialog, nullptr);
}

// The grid rebuilt after a save keeps the calls going on: a click on the
// ringing line still takes its call over instead of dialling it.
TEST_F(MonitorDbTest, SavedSettingsKeepEachLinesCall)
{
    ASSERT_TRUE(load());
    frmMain &w = *window;
    event("CNCALLOFFERING", 2, 9);
    event("CNCALLDIALING", 1, 6, 1);
    ASSERT_TRUE(pumpUntil([&] { return w.state.lineState[2] == Offering && w.state.lineState[1] == Dialing; }));
    // Save with nothing changed, only to rebuild the grid while calls are in progress.
    w.execDialog = [](QDialog &d) {
        static_cast<frmSettings &>(d).cmdSave->click();
        return d.result();
    };
    w.m_frmSysTray_MenuClick(2, QStringLiteral("settings"));

    EXPECT_EQ(w.state.lineState[2], Offering);
    EXPECT_TRUE(w.tmrBlink[2]->isActive());
    EXPECT_EQ(w.txtMSN[2]->text(), "555 < 0301234");
    EXPECT_EQ(w.state.lineState[1], Dialing);
    EXPECT_EQ(w.BackColor(1), Yellow);
    // Only an offering line blinks; the dialing line keeps its steady yellow.
    EXPECT_FALSE(w.tmrBlink[1]->isActive());
    EXPECT_EQ(w.state.lineState[3], Idle);
    EXPECT_EQ(w.BackColor(3), Green);

    fake.ClearTranscript();
    fake.Reply("LINEGETACTIVECALL", {{"REPLY", FakeCtiServer::Number(9)}});
    w.cmdMSN[2]->click();
    EXPECT_TRUE(sent("LINEGETACTIVECALL", "LINEID", FakeCtiServer::Number(2)));
    EXPECT_TRUE(sent("LINEREDIRECTCALL", "CALLID", FakeCtiServer::Number(9)));
    EXPECT_TRUE(sent("LINEREDIRECTCALL", "NUMBER", FakeCtiServer::Text("23")));
    // The ringing line is taken over, not dialled from the own line id 3.
    EXPECT_FALSE(sent("LINEMAKECALL", "LINEID", FakeCtiServer::Number(3)));
}

TEST_F(MonitorDbTest, SettingsRefuseLinesPerColumnBelowOne)
{
    ASSERT_TRUE(load());
    const QByteArray before = iniText();
    // Zero, a negative number and text are each refused with their own message, and nothing is
    // written for any of them.
    for (const char *entry : {"0", "-2.5", "many"}) {
        window->settingsDialog->txtLinesPerCol->setText(entry);
        window->settingsDialog->cmdSave_Click();
    }
    EXPECT_EQ(MessageBox::shown().size(), 3u);
    EXPECT_EQ(iniText(), before);
}

// Names typed in a Linux editor (UTF-8 without a mark) show as typed, in the frames and the settings dialog,
// and a save writes the file back in UTF-8, byte for byte but for what changed.
TEST_F(MonitorDbTest, Utf8SettingsFileWithoutMarkShowsItsNamesAndStaysUtf8)
{
    // The file uses LF line ends and has no byte-order mark.
    const QByteArray before = "[ardena]\nSQLServer=" + test::TestDatabase::host().toLatin1() +
                              "\n\n[ar-monitor]\nAlternativeName(201)=Empfang S\xc3\xbc""d\n"
                              "AlternativeName(20)=\xd0\x9e\xd1\x84\xd0\xb8\xd1\x81\nLinesPerCol=10\n";
    writeIni(before);
    ASSERT_TRUE(load());
    frmMain &w = *window;
    EXPECT_EQ(w.frmMSN[1]->title(), QString::fromUtf8("Empfang S\xc3\xbc""d"));
    EXPECT_EQ(w.frmMSN[2]->title(), QString::fromUtf8("\xd0\x9e\xd1\x84\xd0\xb8\xd1\x81"));
    frmSettings &s = *w.settingsDialog;
    EXPECT_EQ(s.fgrAltNames->item(1, 1)->text(), QString::fromUtf8("\xd0\x9e\xd1\x84\xd0\xb8\xd1\x81"));
    s.txtLinesPerCol->setText("8");
    s.fgrAltNames->item(2, 1)->setText(QString::fromUtf8("\xd1\x80\xd0\xbe\xd0\xb4\xd0\xb0\xd0\xb6 \xe2\x82\xac"));
    s.cmdSave_Click();
    EXPECT_TRUE(MessageBox::shown().empty());
    QByteArray expected = before;
    expected.replace("LinesPerCol=10\n", "LinesPerCol=8\nAlternativeName(23)=\xd1\x80\xd0\xbe\xd0\xb4\xd0\xb0\xd0\xb6 "
                                          "\xe2\x82\xac\nOnTop=0\nTransparency=230\n");
    EXPECT_EQ(iniText(), expected);
}

// A Windows-1252 file cannot carry Cyrillic: Save refuses before any key is written, names the file and the
// characters, and the dialog stays open with what was typed. "S\xfcd" (byte FC) still reads as typed.
TEST_F(MonitorDbTest, SaveRefusesCharactersTheCodePageFileLacks)
{
    // The name is written as a single byte FC, so the file reads as the Windows code page.
    writeIni("[ardena]\r\nSQLServer=" + test::TestDatabase::host().toLatin1() +
             "\r\n[ar-monitor]\r\nAlternativeName(201)=S\xfc""d\r\n");
    ASSERT_TRUE(load());
    frmMain &w = *window;
    EXPECT_EQ(w.frmMSN[1]->title(), QString::fromUtf8("S\xc3\xbc""d"));
    const QByteArray before = iniText();
    frmSettings &s = *w.settingsDialog;
    s.show();
    // The typed text mixes characters the code page has with ones it lacks. The message lists only
    // the lacking ones, each with its code point.
    const QString typed = QString::fromUtf8("\xd1\x80\xd0\xbe\xd0\xb4\xd0\xb0\xd0\xb6 S\xc3\xbc""d \xe2\x82\xac");
    s.txtLinesPerCol->setText("8");
    s.fgrAltNames->item(0, 1)->setText(typed);
    s.cmdSave_Click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena II Monitor");
    EXPECT_EQ(MessageBox::shown()[0].text,
              QString::fromUtf8("The settings file cannot store these characters: \xd1\x80 (U+0440), \xd0\xbe (U+043E), "
                                "\xd0\xb4 (U+0434), \xd0\xb0 (U+0430), \xd0\xb6 (U+0436)\r\n") +
                  appData.iniPath() + "\r\nPlease replace or remove them.");
    EXPECT_EQ(iniText(), before);
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.fgrAltNames->item(0, 1)->text(), typed);
    EXPECT_EQ(s.txtLinesPerCol->text(), "8");
}

TEST_F(MonitorDbTest, EndRemovesTheIconAndSavesTheMovedPositionOnly)
{
    ASSERT_TRUE(load());
    // The log is copied out before the end because the shell goes with the form, and the copy
    // keeps it reachable afterwards.
    const auto messages = shell->messageLog; // the shell goes with the form
    window->EndProgram();
    EXPECT_TRUE(window->Ended());
    // The last message the shell received removes the tray icon.
    EXPECT_EQ(messages->back(), tray::NIM_DELETE);
    EXPECT_FALSE(iniText().contains("PosX")); // not moved: nothing written

    ASSERT_TRUE(load());
    // A move of a single pixel already counts as a move, so the end from the tray menu's "&Close"
    // writes PosX and PosY.
    window->move(window->pos() + QPoint(1, 0));
    window->m_frmSysTray_MenuClick(5, QStringLiteral("close"));
    EXPECT_TRUE(window->Ended());
    EXPECT_TRUE(iniText().contains("[ar-monitor]\r\nPosX=105\r\nPosY=120\r\n"));
}

} // namespace
