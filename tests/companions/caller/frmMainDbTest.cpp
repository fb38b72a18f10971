// The bridge program's window against the real database, the scripted CTI server and a recording tray.
#include "common/IniFile.h"
#include "companions/caller/frmMain.h"
#include "companions/tray/frmSysTray.h"
#include "platform/gui/MessageBox.h"
#include "tests/companions/caller/CallerTestSupport.h"
#include "tests/companions/tray/RecordingTrayShell.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

using namespace callertest;
using test::TestDatabase;
using tray::RecordingTrayShell;

namespace {

// The window title, which the tests also expect as the message boxes' title and as the tray
// tooltip.
const QString kTitle = "Ardena II Caller";

// Each test gets a freshly reset database and a scripted CTI server whose address is stored as the
// TAPI server. It also gets an ini that names the test database host and TAPI user desk7, a
// recording tray shell and scripted message boxes. The reset comes before SetTapiServer writes to
// the database, and the server is started before any window loads.
class CallerWindow : public testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        // No test below can load the window unless the library member registered.
        ASSERT_TRUE(library.registered);
        TestDatabase::reset();
        SetTapiServer(fake.Address());
        ServeTwoLines(fake);
        ASSERT_TRUE(fake.Start());
        CreateIniFolder();
        WriteIniValue(IniFilePath(), "ardena", "SQLServer", TestDatabase::host());
        WriteIniValue(IniFilePath(), "ardena", "TAPIUser", QStringLiteral("desk7"));
        // The shell pointer stays null until the window makes a tray form, so a test can tell
        // whether one was made.
        RecordingTrayShell::Install(&shell);
        MessageBox::clear();
        // Boxes are scripted so that Form_Load runs without a user, and the tests read them from
        // MessageBox::shown(). clear drops any box left by an earlier test.
        MessageBox::script();
    }
    void TearDown() override
    {
        // Undoes the Install and the script from SetUp, so the next test starts without them.
        RecordingTrayShell::Uninstall();
        MessageBox::unscript();
    }
    // Rewrites TAPIServer in every row of the master settings table through a root connection.
    // This is how a test points the window at another CTI host.
    static void SetTapiServer(const std::string &host)
    {
        db::Connection root;
        TestDatabase::connectRoot(root, "ardena_master");
        root.Execute("update `settings` set TAPIServer=?", {QString::fromStdString(host)});
    }
    // Builds the window on a program folder and counts each call of its process-end hook in ends,
    // so a test can check how often it ended.
    std::unique_ptr<frmMain> Window(const QString &folder)
    {
        auto w = std::make_unique<frmMain>(folder);
        w->SetProcessEnd([this] { ++ends; });
        return w;
    }
    // Each recorded box as "title|text" in the order shown, so a whole list can be compared at
    // once.
    QStringList Boxes() const
    {
        QStringList out;
        for (const auto &b : MessageBox::shown())
            out << b.title + "|" + b.text;
        return out;
    }

    // Members are initialised in declaration order, so this one runs before the fake server and
    // the others that need the application.
    QApplication &app = QtTestApp(); // before the members that need it
    test::TempAppData appData;
    RegisteredLibrary library;
    // Listens on NetHost(19) at the bridge's TAPI port; SetUp stores this address as the TAPI
    // server.
    FakeCtiServer fake{NetHost(19), CallBridge::TapiPort};
    EchoDeskFolder desk;
    RecordingTrayShell *shell = nullptr;
    // Counts the calls of the window's process-end hook.
    int ends = 0;
};

TEST_F(CallerWindow, WithoutTheDeskProgramItEndsBeforeAnyIcon)
{
    // An empty folder has no desk program, so Form_Load fails before any tray form exists and ends
    // once. The box falls back to the application's name as its title.
    QTemporaryDir empty;
    auto w = Window(empty.path());
    EXPECT_FALSE(w->Form_Load());
    // Without a title of its own the box shows the application's.
    EXPECT_EQ(Boxes(), QStringList{QCoreApplication::applicationName() + "|ardena.exe was not found!\r\nArdena II Caller cannot work without the main "
                                   "program!"});
    EXPECT_EQ(shell, nullptr) << "no tray form was made";
    EXPECT_EQ(ends, 1);
}

TEST_F(CallerWindow, WithoutADatabaseHostItEndsAndTheIconGoes)
{
    // An empty SQLServer value counts as missing configuration. The icon was first added (NIM_ADD)
    // and is gone again, and the CTI server never accepted a connection.
    WriteIniValue(IniFilePath(), "ardena", "SQLServer", QString());
    auto w = Window(desk.path());
    EXPECT_FALSE(w->Form_Load());
    EXPECT_EQ(Boxes(), QStringList{kTitle + "|Configuration cannot be found!\r\nMake sure Ardena II is set up "
                                            "correctly."});
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->calls.front().message, tray::NIM_ADD);
    EXPECT_FALSE(shell->IconShown());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(fake.AcceptedCount(), 0);
}

TEST_F(CallerWindow, UnreachableTapiServerShowsItsHostAndEnds)
{
    // Points the TAPI server at NetHost(20), a host other than the fake server's. The only box
    // shows the failure text built for that host.
    SetTapiServer(NetHost(20));
    auto w = Window(desk.path());
    EXPECT_FALSE(w->Form_Load());
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, kTitle);
    EXPECT_EQ(MessageBox::shown()[0].text, CallBridge::ConnectFailureText(QString::fromStdString(NetHost(20))));
    EXPECT_FALSE(shell->IconShown());
    EXPECT_EQ(ends, 1);
}

TEST_F(CallerWindow, UnreachableDatabaseIsAnErrorWithItsNumber)
{
    // Points the database at another test host. Only the prefix with the error number is checked,
    // not the rest of the text.
    WriteIniValue(IniFilePath(), "ardena", "SQLServer", QString::fromStdString(NetHost(3)));
    auto w = Window(desk.path());
    EXPECT_FALSE(w->Form_Load());
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, kTitle);
    EXPECT_TRUE(MessageBox::shown()[0].text.startsWith("Run-time error '40003':\r\n\r\n"))
        << MessageBox::shown()[0].text.toStdString();
    EXPECT_FALSE(shell->IconShown());
    EXPECT_EQ(ends, 1);
}

TEST_F(CallerWindow, RunsHiddenInTheTrayUntilClose)
{
    auto w = Window(desk.path());
    // On success, the boxes are joined into the failure message so that an unexpected one is
    // visible.
    ASSERT_TRUE(w->Form_Load()) << Boxes().join("\n").toStdString();
    EXPECT_TRUE(MessageBox::shown().empty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), kTitle);
    const QString host = QString::fromStdString(fake.Address());
    // Each panel text starts with a blank.
    EXPECT_EQ(w->PanelText(1), " TAPI server: " + host);
    EXPECT_EQ(w->PanelText(2), " connected");
    EXPECT_EQ(w->PanelText(3), " monitoring line: 20");
    const QStringList log = w->LogText().split('\n', Qt::SkipEmptyParts);
    // There are six non-empty log lines: two rules of 59 stars, then the connect line at index 3
    // and the monitoring line at index 4. The lines at indexes 2 and 5 are not checked.
    ASSERT_EQ(log.size(), 6);
    EXPECT_TRUE(log[0].endsWith(" " + QString(59, '*')));
    EXPECT_TRUE(log[1].endsWith(" " + QString(59, '*')));
    EXPECT_TRUE(log[3].endsWith(" connected to: " + host));
    EXPECT_TRUE(log[4].endsWith(" monitoring line: 20"));
    // Every LOGIN request the fake server saw must carry the TAPIUser from the ini.
    for (const auto &r : fake.Requests()) {
        if (r.name == "LOGIN") {
            EXPECT_EQ(r.Field("USER"), "desk7");
        }
    }

    frmSysTray *tray = w->trayForm();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->ToolTip(), kTitle);
    QStringList items;
    for (QAction *a : tray->mnuSysTray)
        items << (a->isSeparator() && a->text().isEmpty() ? "-" : a->text()) + "=" + a->data().toString();
    EXPECT_EQ(items, (QStringList{"&Open Ardena II Caller...=open", "-=", "Switch 'Do not disturb'-mode=dnd",
                                  "&Close=close"}));
    // Index 0 is the open entry, which is the menu's default.
    EXPECT_EQ(tray->DefaultMenuIndex(), 0);

    // Left press: nothing; right press: the menu.
    shell->Send(tray::WM_LBUTTONUP);
    EXPECT_FALSE(tray->mnuPopup->isVisible());
    shell->Send(tray::WM_RBUTTONDOWN);
    EXPECT_TRUE(tray->mnuPopup->isVisible());
    tray->mnuPopup->hide();

    // A double click with either button opens the window; the close box hides it.
    shell->Send(tray::WM_RBUTTONDBLCLK);
    EXPECT_TRUE(w->isVisible());
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ends, 0);
    // mnuSysTray[0] is "&Open Ardena II Caller...", which shows the window again after the close
    // box hid it.
    tray->mnuSysTray[0]->trigger();
    EXPECT_TRUE(w->isVisible());
    w->close();

    // Do-not-disturb: the tip tells, the call is logged, nothing starts.
    tray->mnuSysTray[2]->trigger();
    EXPECT_EQ(tray->ToolTip(), "Ardena II Caller ('Do not disturb'-mode enabled!)");
    PushCall(fake, "CNCALLOFFERING", 2, 8, "555", "0301234");
    ASSERT_TRUE(PumpUntil([&] { return w->LogText().contains("Offering Event on 100"); }));
    tray->mnuSysTray[2]->trigger();
    EXPECT_EQ(tray->ToolTip(), kTitle);
    // With the mode off again, the end of the same call starts the desk program exactly once. The
    // start argument holds the end marker, the caller and the called number. The test waits up to
    // 10000 ms.
    PushCall(fake, "CNCALLDESTROYED", 2, 8, "555", "0301234");
    ASSERT_TRUE(PumpUntil([&] { return desk.Starts().size() == 1; }, 10000));
    EXPECT_EQ(desk.Starts(), QStringList{"</end><555><0301234>"});

    // Only "close" ends it: icon removed, Application disposed.
    const int before = fake.ConnectionCount();
    tray->mnuSysTray[3]->trigger();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(shell->IconShown());
    EXPECT_FALSE(w->isVisible());
    // The connection closes only while events are pumped, so the test waits for the count to fall.
    EXPECT_TRUE(PumpUntil([&] { return fake.ConnectionCount() < before; }));
}

} // namespace
