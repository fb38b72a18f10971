// The set-up window: the host check, the import on a server without the databases, the cancel question.
#include "desk/core/frmInit.h"

#include "common/IniFile.h"
#include "desk/core/frmArdena.h"
#include "desk/mail/frmMailSendDialog.h"
#include "tests/desk/core/DeskFixture.h"
#include "tests/desk/core/WhenShown.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using test::TestDatabase;

// The title of the set-up boxes; one box below uses a different title.
const QString initTitle = QStringLiteral("Ardena II initialization");

class Setup : public DeskDbTest {
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        // The ini file of the test's app data is the one the window reads and writes.
        iniFilePath = appData.iniPath();
        // The host is cleared so a test can tell whether a set-up path set it.
        sqlServerHost.clear();
        // This user name appears on the first tab's label.
        currentUserName = "ann";
    }
    QString storedHost() const { return ReadIniValue(appData.iniPath(), "ardena", "SQLServer", "<none>"); }
    static void dropEverything()
    {
        // Removes the three databases and both accounts so the server looks uninitialized; "if
        // exists" lets this run on a server already bare.
        for (const char *statement :
             {"drop database if exists ardena_master", "drop database if exists ardena_user",
              "drop database if exists ardena_client", "drop user if exists 'ardena_user'@'%'",
              "drop user if exists 'ardena_master'@'%'"})
            sql(QString::fromUtf8(statement));
    }
    // The check of a server without the databases: the import controls come on.
    void checkUninitialized(frmInit &init)
    {
        dropEverything();
        init.txtMySQLHost->setText(TestDatabase::host());
        init.cmdCheckMySQL->click();
        ASSERT_EQ(MessageBox::shown().size(), 1u);
        EXPECT_EQ(MessageBox::shown()[0].title, initTitle);
        EXPECT_TRUE(lastBoxText().startsWith("The MySQL server was found, but it seems as if it was not initialized "
                                             "yet.\r\n"));
        // Cleared so the calling test counts only the boxes its own steps raise.
        MessageBox::clear();
        EXPECT_FALSE(init.txtMySQLHost->isEnabled());
        EXPECT_FALSE(init.cmdCheckMySQL->isEnabled());
        EXPECT_TRUE(init.txtMySQLRootPW->isEnabled());
        EXPECT_TRUE(init.optCreateDB[1]->isEnabled());
        EXPECT_TRUE(init.cmdInitMySQL->isEnabled());
        // The dump directory is set after the check; a test may point it elsewhere afterwards.
        init.SqlDir = TestDatabase::sqlDir();
    }
};

TEST_F(Setup, LoadsTheStoredHostAndTheUser)
{
    frmInit init;
    EXPECT_EQ(init.windowTitle(), "Ardena II - Initialization");
    EXPECT_EQ(init.txtMySQLHost->text(), TestDatabase::host());
    EXPECT_EQ(init.lblUserName->text(), "Current user: ann");
    EXPECT_EQ(init.SSTab1->currentIndex(), 0);
    // cmdCont1 moves from the first tab to the second.
    init.cmdCont1->click();
    EXPECT_EQ(init.SSTab1->currentIndex(), 1);
    EXPECT_FALSE(init.cmdInitMySQL->isEnabled());
    EXPECT_TRUE(init.optCreateDB[0]->isChecked());

    // With an empty ini file, a new window falls back to "localhost".
    writeIni({});
    frmInit fresh;
    EXPECT_EQ(fresh.txtMySQLHost->text(), "localhost");
}

TEST_F(Setup, TheSetupSwitchChecksTheHostAndTheDeskStarts)
{
    writeIni({});
    // The hook drives the set-up window that Form_Load opens for "/setup".
    whenShown("frmInit", [](QWidget *w) {
        auto *init = static_cast<frmInit *>(w);
        init->cmdCont1->click();
        init->txtMySQLHost->setText(TestDatabase::host());
        init->cmdCheckMySQL->click();
    });
    frmArdena window;
    ASSERT_TRUE(window.Form_Load("/setup"));
    ASSERT_FALSE(MessageBox::shown().empty());
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena");
    EXPECT_EQ(MessageBox::shown()[0].text, "Connecton established successfully!");
    EXPECT_EQ(storedHost(), TestDatabase::host());
    EXPECT_EQ(dbConnection.User(), "ardena_user");
}

TEST_F(Setup, CancellingAsksAndEndsTheDesk)
{
    // The first close gets No and the second gets Yes.
    MessageBox::script({MessageBox::Answer::No, MessageBox::Answer::Yes});
    whenShown("frmInit", [](QWidget *w) {
        w->close();
        EXPECT_TRUE(w->isVisible()); // "No" keeps the window
        w->close();
    });
    frmArdena window;
    // The upper-case switch also opens the set-up. Cancelling makes Form_Load return false and
    // ends the desk.
    EXPECT_FALSE(window.Form_Load("/SETUP"));
    EXPECT_TRUE(window.Ended());
    ASSERT_EQ(MessageBox::shown().size(), 2u);
    EXPECT_EQ(MessageBox::shown()[0].title, initTitle);
    EXPECT_EQ(MessageBox::shown()[0].text, "This will cancel the initialization process.\r\nYou can run it again by "
                                           "executing Ardena II\r\n\r\nAre you sure?");
    EXPECT_EQ(MessageBox::shown()[0].buttons, MessageBox::Buttons::YesNo);
    // A cancelled set-up leaves no host.
    EXPECT_EQ(sqlServerHost, "");
}

TEST_F(Setup, AServerWithoutTheDatabasesIsInitializedAsRoot)
{
    frmInit init;
    init.show();
    checkUninitialized(init);
    init.optCreateDB[1]->setChecked(true);
    init.txtMySQLRootPW->setText(TestDatabase::rootPassword());
    init.cmdInitMySQL->click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, initTitle);
    EXPECT_EQ(lastBoxText(), "The database has been initialized!");
    EXPECT_FALSE(init.isVisible());
    // The import progress is a frmMailSendDialog child of the set-up window, hidden when the
    // import ends.
    auto *progress = init.findChild<frmMailSendDialog *>();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    // The last line of a dump ends with CR LF, so the bar stops short of 100.
    EXPECT_GT(progress->pgbEmailSendPercent->value(), 90);
    // The status keeps the last file that was imported.
    EXPECT_EQ(progress->lblStatus->text(), "Status: importing 'ardena_users.sql' ...");
    EXPECT_EQ(storedHost(), TestDatabase::host());
    EXPECT_EQ(sqlServerHost, TestDatabase::host());
    // The demonstration data and the shared account are there; the root password is kept nowhere.
    EXPECT_NE(scalar("select count(*) from ardena_client.msn_data"), "0");
    db::Connection user;
    // Connecting as the shared account must not throw, so the import created the account.
    TestDatabase::connectUser(user);
    QFile ini(appData.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The root password must not appear anywhere in the ini file's bytes.
    EXPECT_FALSE(ini.readAll().contains(TestDatabase::rootPassword().toLatin1()));
    EXPECT_EQ(init.txtMySQLRootPW->text(), "");
}

TEST_F(Setup, AWrongRootPasswordOrAMissingDumpKeepsTheWindow)
{
    frmInit init;
    init.show();
    checkUninitialized(init);
    init.txtMySQLRootPW->setText("wrong");
    init.cmdInitMySQL->click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, initTitle);
    EXPECT_TRUE(lastBoxText().startsWith("An unknown error occured while connecting to the MySQL server!\r\n"
                                         "Below you can find more information about the error message\r\n\r\n"));
    // Either the server's error number or its "denied" text must reach the box.
    EXPECT_TRUE(lastBoxText().contains("1045") || lastBoxText().contains("denied")) << lastBoxText().toStdString();

    QTemporaryDir empty;
    // An empty temporary directory holds no dump, so the import stops before connecting.
    init.SqlDir = empty.path();
    MessageBox::clear();
    init.txtMySQLRootPW->setText(TestDatabase::rootPassword());
    init.cmdInitMySQL->click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena initialization");
    EXPECT_EQ(lastBoxText(), "MySQL dump file 'ardena_dump_empty.sql' cannot be found!\r\nAborting!");
    EXPECT_TRUE(init.isVisible());
    EXPECT_TRUE(init.cmdInitMySQL->isEnabled());
    EXPECT_EQ(sqlServerHost, "");
}

// Dumps that lost their CR LF create nothing: the window says so and stays,
// and no host is stored for a desk that could not start on it.
TEST_F(Setup, AnImportThatCreatesNothingKeepsTheWindowAndNoHost)
{
    writeIni({});
    frmInit init;
    init.show();
    checkUninitialized(init);
    QTemporaryDir lf;
    for (const char *name : {"ardena_dump_empty.sql", "ardena_users.sql"}) {
        QFile in(TestDatabase::sqlDir() + '/' + name), out(lf.path() + '/' + name);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        // Copies both dumps with every CR LF turned into a bare LF.
        out.write(in.readAll().replace("\r\n", "\n"));
    }
    init.SqlDir = lf.path();
    init.txtMySQLRootPW->setText(TestDatabase::rootPassword());
    init.cmdInitMySQL->click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, initTitle);
    EXPECT_TRUE(lastBoxText().startsWith("The database could NOT be initialized!")) << lastBoxText().toStdString();
    EXPECT_TRUE(init.isVisible());
    EXPECT_TRUE(init.cmdInitMySQL->isEnabled());
    EXPECT_EQ(storedHost(), "<none>");
    EXPECT_EQ(sqlServerHost, "");
}

} // namespace
