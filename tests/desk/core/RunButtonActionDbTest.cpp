// Extended buttons: shell actions with their failure boxes, the call through the telephony library, the log lines.
#include "desk/core/RunButtonAction.h"

#include "common/ComputerName.h"
#include "desk/core/frmArdena.h"
#include "platform/ShellExecute.h"
#include "tests/desk/core/CallWindowFixture.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/fakes/cti/TwoLines.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>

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

// The call button against the fake CTI server on port 7202, through the registered library.
class CallButton : public ButtonPress {
protected:
    void SetUp() override
    {
        ButtonPress::SetUp();
        qputenv("ARDENA_MACHINE_HIVE", QFile::encodeName(hives.filePath("machine.reg")));
        qputenv("ARDENA_USER_HIVE", QFile::encodeName(hives.filePath("user.reg")));
        void *library = dlopen(PYLONEX_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto registerServer = reinterpret_cast<std::int32_t (*)()>(dlsym(library, "DllRegisterServer"));
        ASSERT_EQ(registerServer(), 0);
    }
    void serveLines()
    {
        ASSERT_TRUE(fake.Start());
        ServeTwoLines(fake);
        sql(QStringLiteral("update ardena_master.settings set TAPIServer=?"), {QString::fromStdString(fake.Address())});
    }
    std::vector<FakeCtiServer::Request> sent(const std::string &name)
    {
        std::vector<FakeCtiServer::Request> found;
        for (const auto &r : fake.Requests())
            if (r.name == name)
                found.push_back(r);
        return found;
    }

    QTemporaryDir hives;
    FakeCtiServer fake{netHost(7), 7202};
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

} // namespace
