// Extended buttons: shell actions with their failure boxes, the call through the telephony library, the log lines.
#include "desk/core/RunButtonAction.h"

#include "common/ComputerName.h"
#include "desk/core/frmArdena.h"
#include "platform/ShellExecute.h"
#include "tests/desk/core/CallWindowFixture.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/fakes/cti/TwoLines.h"
#include "tests/support/WaitUntil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <dlfcn.h>

namespace {

const QString msn = QStringLiteral("0301234501");

std::string netHost(int last)
{
    const char *net = std::getenv("ARDENA_TEST_NET");
    return std::string(net && *net ? net : "127.0.0") + "." + std::to_string(last);
}

struct LogLine {
    QString event;
    QString level;
    QString msn;
};

// The only row of the log, which is emptied before each press (the test
// clock stands still, so rows cannot be told apart by their time).
LogLine lastLog()
{
    db::Connection root;
    test::TestDatabase::connectRoot(root, QStringLiteral("ardena_user"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from globallogs"), root);
    if (rs.Eof())
        return {};
    return {rs.Fields("LogEvent").Value(), rs.Fields("LogLevel").Value(), rs.Fields("MSN").Value()};
}

// Records what the shell would start; the desktop tools come from a private folder.
class ShellRecorder {
public:
    ShellRecorder()
    {
        oldPath_ = qgetenv("PATH");
        QDir().mkpath(dir.filePath("bin"));
        for (const char *tool : {"xdg-open", "lp"}) {
            QFile file(dir.filePath(QStringLiteral("bin/") + tool));
            file.open(QIODevice::WriteOnly);
            file.write("#!/bin/sh\n");
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(dir.filePath("bin")));
        platform::SetShellLauncher([this](const QString &program, const QStringList &arguments, const QString &) {
            launched << QFileInfo(program).fileName() + ' ' + arguments.join(' ');
            return true;
        });
    }
    ~ShellRecorder()
    {
        platform::SetShellLauncher({});
        qputenv("PATH", oldPath_);
    }
    QTemporaryDir dir;
    QStringList launched;

private:
    QByteArray oldPath_;
};

class ButtonPress : public DeskDbTest {
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        iniFilePath = appData.iniPath();
        sqlServerHost = test::TestDatabase::host();
        test::TestDatabase::connectUser(dbConnection);
    }
    void button(int index, int action, const QString &link)
    {
        sql(QStringLiteral("delete from ardena_client.msn_button where MSN=? and ButtonNr=?"), {msn, index});
        sql(QStringLiteral("insert into ardena_client.msn_button (MSN, ButtonNr, ButtonCaption, ButtonAction, "
                           "ButtonLink) values (?, ?, 'b', ?, ?)"),
            {msn, index, action, link});
    }
    bool press(int index)
    {
        sql(QStringLiteral("delete from ardena_user.globallogs"));
        return RunExtendedButton(msn, index, [](const QString &title, const QString &text) {
            MessageBox::show(nullptr, title, text);
        });
    }

    ShellRecorder shell;
};

TEST_F(ButtonPress, ShellActionsRunOrTellAndAreLoggedWithTheButtonNumber)
{
    QFile doc(shell.dir.filePath("prices.txt"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    const QString missing = shell.dir.filePath("gone.txt");
    struct Case {
        const char *name;
        int index, action;
        QString link;
        bool ran;
        QString launched; // "" when nothing starts
        QString box;      // "" when none
    };
    const QString boxStart = QStringLiteral("The following error occured while executing the button's link: \r\n");
    const Case cases[] = {
        {"open-web-address", 11, 1, "https://www.example.org/", true, "xdg-open https://www.example.org/", ""},
        {"print-document", 1, 2, doc.fileName(), true, "lp " + doc.fileName(), ""},
        {"explore-folder", 2, 3, shell.dir.path(), true, "xdg-open " + shell.dir.path(), ""},
        {"no-action", 0, 0, "whatever", true, "", ""},
        {"missing-file", 6, 1, missing, false, "", boxStart + "2 File was not found."},
        {"missing-folder", 7, 3, shell.dir.filePath("none"), false, "", boxStart + "3 Path was not found."},
    };
    for (const Case &c : cases) {
        button(c.index, c.action, c.link);
        shell.launched.clear();
        MessageBox::clear();
        EXPECT_EQ(press(c.index), c.ran) << c.name;
        EXPECT_EQ(shell.launched.value(0), c.launched) << c.name;
        EXPECT_EQ(lastBoxText(), c.box) << c.name;
        if (!c.box.isEmpty()) {
            EXPECT_EQ(MessageBox::shown().back().title, "Ardena") << c.name;
        }
        const LogLine log = lastLog();
        const QString number = QString::number(c.index + 1);
        EXPECT_EQ(log.event, (c.ran ? "running external command <" : "error occured while running <") + c.link
                                 + "> (Button " + number + ")")
            << c.name;
        EXPECT_EQ(log.level, c.ran ? "1" : "2") << c.name;
        EXPECT_EQ(log.msn, msn) << c.name;
    }
}

// A desk without a default printer: lp fails, and the press is an error, told and logged once.
TEST_F(ButtonPress, AFailingHelperIsToldAndLoggedAsAnError)
{
    platform::SetShellLauncher({}); // the helpers in the private folder really run
    QFile lp(shell.dir.filePath("bin/lp"));
    lp.remove();
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    lp.write("#!/bin/sh\necho 'lp: Error - No default destination.' >&2\nexit 1\n");
    lp.close();
    lp.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile doc(shell.dir.filePath("prices.txt"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    SystemClock system; // the helper's verdict is waited for in real time
    ScopedClock useSystem(system);
    button(1, 2, doc.fileName());
    EXPECT_FALSE(press(1));
    EXPECT_EQ(lastBoxText(), "The following error occured while executing the button's link: \r\n31 No association "
                             "for the specified file type found.");
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs"), "1");
    EXPECT_EQ(lastLog().event, "error occured while running <" + doc.fileName() + "> (Button 2)");
    EXPECT_EQ(lastLog().level, "2");
}

TEST_F(ButtonPress, AButtonWithoutARowDoesNothing)
{
    sql(QStringLiteral("delete from ardena_client.msn_button where MSN=? and ButtonNr=9"), {msn});
    sql(QStringLiteral("delete from ardena_user.globallogs"));
    EXPECT_TRUE(press(9));
    EXPECT_TRUE(MessageBox::shown().empty());
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs"), "0");
}

// The telephony library registered in private hives, and the fake CTI server on port 7202 as the TAPI server.
class TelephonyPeer {
public:
    TelephonyPeer()
    {
        qputenv("ARDENA_MACHINE_HIVE", QFile::encodeName(hives.filePath("machine.reg")));
        qputenv("ARDENA_USER_HIVE", QFile::encodeName(hives.filePath("user.reg")));
    }
    ~TelephonyPeer() { Release(); }
    void Register()
    {
        void *library = dlopen(PYLONEX_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto registerServer = reinterpret_cast<std::int32_t (*)()>(dlsym(library, "DllRegisterServer"));
        ASSERT_EQ(registerServer(), 0);
    }
    void ServeLines()
    {
        ASSERT_TRUE(fake.Start());
        ServeTwoLines(fake);
        db::Connection root;
        test::TestDatabase::connectRoot(root);
        root.Execute(QStringLiteral("update ardena_master.settings set TAPIServer=?"),
                     {QString::fromStdString(fake.Address())});
    }
    // The server takes the request and answers nothing until Release.
    void Hold(const std::string &request)
    {
        fake.Script(request, [this](const FakeCtiServer::Request &) -> std::optional<FakeCtiServer::Fields> {
            std::unique_lock<std::mutex> lock(holdLock_);
            held = true;
            released_.wait(lock, [this] { return releasedFlag_; });
            return FakeCtiServer::Fields{{"REPLY", FakeCtiServer::Number(0)}};
        });
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(holdLock_);
        releasedFlag_ = true;
        released_.notify_all();
    }
    std::vector<FakeCtiServer::Request> Sent(const std::string &name) const
    {
        std::vector<FakeCtiServer::Request> found;
        for (const auto &r : fake.Requests())
            if (r.name == name)
                found.push_back(r);
        return found;
    }
    // The desk's object was released: its connection is closed.
    bool Disconnected() const
    {
        return test::waitUntil([this] { return fake.AcceptedCount() >= 1 && fake.ConnectionCount() == 0; }, 60000);
    }

    QTemporaryDir hives;
    FakeCtiServer fake{netHost(37), 7202}; // .7:7202 is the library test's
    std::atomic<bool> held{false};

private:
    std::mutex holdLock_;
    std::condition_variable released_;
    bool releasedFlag_ = false;
};

// The desk's wait for the call, driven by the test: it waits in real time until the call ends, and gives up
// as soon as giveUp() says so; meanwhile() runs once, at the start of the wait. Timers do not run.
class DrivenWait final : public Clock {
public:
    std::function<bool()> giveUp = [] { return false; };
    std::function<void()> meanwhile = [] {};
    int waits = 0;

    qint64 elapsedMs() const override { return 0; }
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 17), QTime(10, 0)); }
    void wait(qint64, const std::function<bool()> &stop) override
    {
        if (waits++ == 0)
            meanwhile();
        test::waitUntil([&] {
            QCoreApplication::processEvents();
            return (stop && stop()) || giveUp();
        }, 60000);
    }
    void waitUntil(const std::function<bool()> &done) override { wait(0, done); }

protected:
    void arm(ClockTimer *) override {}
    void disarm(ClockTimer *) override {}
};

// The call button against the fake CTI server, through the registered library.
class CallButton : public ButtonPress {
protected:
    void SetUp() override
    {
        ButtonPress::SetUp();
        peer.Register();
    }
    void serveLines() { peer.ServeLines(); }
    std::vector<FakeCtiServer::Request> sent(const std::string &name) { return peer.Sent(name); }

    TelephonyPeer peer;
    FakeCtiServer &fake = peer.fake;
    DrivenWait wait;
    ScopedClock useWait{wait};
};

TEST_F(CallButton, DialsTheTrimmedNumberFromTheFirstLineAfterOpeningEveryLine)
{
    serveLines();
    writeIni({{"SQLServer", test::TestDatabase::host()}, {"TAPIUser", "ann"}, {"TAPIPass", "geheim"}});
    button(2, 4, " 0301234 ");
    EXPECT_TRUE(press(2));
    EXPECT_TRUE(MessageBox::shown().empty()) << lastBoxText().toStdString();
    const auto logins = sent("LOGIN");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].Field("USER"), FakeCtiServer::Text("ann"));
    EXPECT_EQ(logins[0].Field("PASSWORD"), FakeCtiServer::Text("geheim"));
    // Open on a line asks for its new calls (the logon itself opens the lines).
    const auto opens = sent("LINENEWCALLS");
    ASSERT_EQ(opens.size(), 2u);
    const auto calls = sent("LINEMAKECALL");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Field("LINEID"), FakeCtiServer::Number(1));
    EXPECT_EQ(calls[0].Field("NUMBER"), FakeCtiServer::Text("0301234"));
    EXPECT_EQ(lastLog().event, "running external command < 0301234 > (Button 3)");
    // The secret of the logon stays out of the log.
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like '%geheim%'"), "0");
}

TEST_F(CallButton, MissingLogonKeysUseTheComputerNameAndTheDefaultPassword)
{
    serveLines();
    button(2, 4, "0301234");
    EXPECT_TRUE(press(2));
    const auto logins = sent("LOGIN");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].Field("USER"), FakeCtiServer::Text(GetComputerNameString().toStdString()));
    EXPECT_EQ(logins[0].Field("PASSWORD"), FakeCtiServer::Text("quompa"));
}

TEST_F(CallButton, NoServerOrNoConnectionTellsTheOperator)
{
    button(4, 4, "0301234");
    sql(QStringLiteral("update ardena_master.settings set TAPIServer=''"));
    EXPECT_FALSE(press(4));
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena");
    EXPECT_EQ(MessageBox::shown()[0].text, "TAPIServer was not configured! Call cannot be forwarded!");
    EXPECT_EQ(lastLog().event, "error occured while running <0301234> (Button 5)");
    EXPECT_EQ(lastLog().level, "2");
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs"), "1");

    // Nothing listens on .9.
    const QString host = QString::fromStdString(netHost(9));
    sql(QStringLiteral("update ardena_master.settings set TAPIServer=?"), {host});
    MessageBox::clear();
    EXPECT_FALSE(press(4));
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena II");
    EXPECT_EQ(MessageBox::shown()[0].text,
              "Cannot connect to TAPI server on '" + host
                  + "'!\r\nPlease check your settings!\r\n\r\nYou can change the TAPI server host under "
                    "Configuration -> Other settings -> TAPI server host.");
    EXPECT_EQ(lastLog().level, "2");
}

TEST_F(CallButton, ARefusedCallAfterTheLogonIsReportedAndTheDeskGoesOn)
{
    serveLines();
    fake.Reply("LINEMAKECALL", {{"REPLY", FakeCtiServer::Number(-22)}});
    button(2, 4, "0301234");
    EXPECT_FALSE(press(2));
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_TRUE(lastBoxText().startsWith("The call to '0301234' could not be placed!\r\n")) << lastBoxText().toStdString();
    EXPECT_EQ(lastLog().event, "error occured while running <0301234> (Button 3)");
}

// The server stops answering at some step: the desk gives up (here at once, the test standing in for the limit),
// says so with the box of how far it came, and the attempt it left goes on to its end without dialling.
struct Unanswered {
    const char *name;
    std::string request;
    QString title, text;
};

class CallGivenUp : public CallButton, public ::testing::WithParamInterface<Unanswered> {};

TEST_P(CallGivenUp, TheBoxOfHowFarItCameAndNoCallAfterwards)
{
    const Unanswered &c = GetParam();
    serveLines();
    peer.Hold(c.request);
    wait.giveUp = [this] { return peer.held.load(); };
    button(2, 4, "0301234");
    EXPECT_FALSE(press(2));
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, c.title);
    EXPECT_TRUE(lastBoxText().startsWith(c.text)) << lastBoxText().toStdString();
    EXPECT_EQ(lastLog().event, "error occured while running <0301234> (Button 3)");
    EXPECT_EQ(lastLog().level, "2");
    // The server answers late: the attempt ends (its object released) without a call.
    peer.Release();
    ASSERT_TRUE(peer.Disconnected());
    EXPECT_TRUE(sent("LINEMAKECALL").empty());
    if (c.request == "LOGIN") {
        EXPECT_TRUE(sent("LINENEWCALLS").empty()) << "a line was opened after giving up";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Button, CallGivenUp,
    ::testing::Values(Unanswered{"before-the-logon", "LOGIN", "Ardena II", "Cannot connect to TAPI server on '"},
                      Unanswered{"while-a-line-opens", "LINENEWCALLS", "Ardena",
                                 "The call to '0301234' could not be placed!\r\nThe TAPI server did not answer "
                                 "within 30 seconds."}),
    [](const auto &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The server takes the call request and never answers: the desk gives up at its limit (here as soon as the
// request is in), or the connection is cut meanwhile. The call may be under way: the box and the log line say so,
// and a later press dials as usual.
TEST_F(CallButton, ACallRequestWithoutAnswerMayHaveBeenPlaced)
{
    serveLines();
    button(2, 4, "0301234");
    struct Case {
        const char *name;
        bool cutConnection;
        QString reason;
    } cases[] = {
        {"desk-gives-up", false, "The TAPI server did not answer within 30 seconds."},
        {"connection-cut", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake.Ignore("LINEMAKECALL");
        fake.ClearTranscript();
        bool cut = false;
        wait.giveUp = [&] {
            if (sent("LINEMAKECALL").empty())
                return false;
            if (c.cutConnection && !cut) {
                fake.DropConnections();
                cut = true;
            }
            return !c.cutConnection;
        };
        MessageBox::clear();
        EXPECT_FALSE(press(2));
        ASSERT_EQ(MessageBox::shown().size(), 1u);
        EXPECT_EQ(MessageBox::shown()[0].title, "Ardena");
        EXPECT_TRUE(lastBoxText().startsWith("The call to '0301234' may have been placed!\r\n")) << lastBoxText().toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(lastBoxText(), "The call to '0301234' may have been placed!\r\n" + c.reason);
        }
        EXPECT_EQ(lastLog().event, "call may have been placed <0301234> (Button 3)");
        EXPECT_EQ(lastLog().level, "2");

        // The server answers again: the next press places the call as ever.
        fake.Unscript("LINEMAKECALL");
        wait.giveUp = [] { return false; };
        MessageBox::clear();
        EXPECT_TRUE(press(2));
        EXPECT_TRUE(MessageBox::shown().empty()) << lastBoxText().toStdString();
        EXPECT_EQ(sent("LINEMAKECALL").size(), 2u);
        EXPECT_EQ(lastLog().event, "running external command <0301234> (Button 3)");
    }
}

// The press in the call window: the window stops being topmost, the box is owned by it.
class WindowButtons : public CallWindowTest {
protected:
    ShellRecorder shell;
};

TEST_F(WindowButtons, APressRunsTheShownClientsButton)
{
    sql(QStringLiteral("insert into ardena_client.msn_button (MSN, ButtonNr, ButtonCaption, ButtonAction, "
                       "ButtonLink) values (?, 6, 'Seven', 1, '/nowhere/at/all.txt')"),
        {msn});
    selectClient(msn);
    ASSERT_TRUE(window->cmdExtbutton[6]->isEnabled());
    ASSERT_TRUE(window->chkOnTop->isChecked());
    sql(QStringLiteral("delete from ardena_user.globallogs"));
    window->cmdExtbutton[6]->click();
    EXPECT_FALSE(window->chkOnTop->isChecked());
    EXPECT_EQ(lastBoxText(), "The following error occured while executing the button's link: \r\n3 Path was not found.");
    const LogLine log = lastLog();
    EXPECT_EQ(log.event, "error occured while running </nowhere/at/all.txt> (Button 7)");
    EXPECT_EQ(log.msn, msn);

    sql(QStringLiteral("delete from ardena_user.globallogs"));
    window->cmdExtbutton[0]->click(); // the demo client's web site
    EXPECT_EQ(shell.launched, QStringList{"xdg-open https://www.example.org/"});
    EXPECT_EQ(lastLog().event, "running external command <https://www.example.org/> (Button 1)");
}

// A call from the call window: the window goes on while it is placed, the button shows it is busy, and a second
// press meanwhile places no second call.
class WindowCall : public CallWindowTest {
protected:
    void SetUp() override
    {
        CallWindowTest::SetUp();
        peer.Register();
        iniFilePath = appData.iniPath();
    }

    TelephonyPeer peer;
    DrivenWait wait;
    ScopedClock useWait{wait};
};

TEST_F(WindowCall, OneCallForTwoPressesAndTheButtonBusyMeanwhile)
{
    peer.ServeLines();
    sql(QStringLiteral("insert into ardena_client.msn_button (MSN, ButtonNr, ButtonCaption, ButtonAction, "
                       "ButtonLink) values (?, 3, 'Call', 4, '0301234')"),
        {msn});
    selectClient(msn);
    QPushButton *button = window->cmdExtbutton[3];
    ASSERT_TRUE(button->isEnabled());
    bool busy = false;
    wait.meanwhile = [&] {
        busy = !button->isEnabled();
        window->cmdExtbutton_Click(3); // a second press that gets through
    };
    sql(QStringLiteral("delete from ardena_user.globallogs"));
    button->click();
    EXPECT_EQ(wait.waits, 1);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(MessageBox::shown().empty()) << lastBoxText().toStdString();
    EXPECT_EQ(peer.Sent("LOGIN").size(), 1u);
    EXPECT_EQ(peer.Sent("LINEMAKECALL").size(), 1u);
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like 'running external command%'"),
              "1");
}

// The MSN configuration, opened while the call waits, deletes the pressed client from the list: the press is
// still logged for the client whose button it was.
TEST_F(WindowCall, ThePressIsLoggedForItsClientWhenTheListChangesMeanwhile)
{
    peer.ServeLines();
    sql(QStringLiteral("insert into ardena_client.msn_button (MSN, ButtonNr, ButtonCaption, ButtonAction, "
                       "ButtonLink) values (?, 3, 'Call', 4, '0301234')"),
        {msn});
    selectClient(msn);
    const auto at = std::find(clientMSN.begin(), clientMSN.end(), msn);
    ASSERT_TRUE(at != clientMSN.end() && at + 1 != clientMSN.end()) << "the client is not followed by another";
    const std::ptrdiff_t pressed = at - clientMSN.begin();
    wait.meanwhile = [&] { clientMSN.erase(clientMSN.begin() + pressed); };
    sql(QStringLiteral("delete from ardena_user.globallogs"));
    window->cmdExtbutton[3]->click();
    EXPECT_EQ(peer.Sent("LINEMAKECALL").size(), 1u);
    const LogLine log = lastLog();
    EXPECT_EQ(log.event, "running external command <0301234> (Button 4)");
    EXPECT_EQ(log.msn, msn);
}

} // namespace
