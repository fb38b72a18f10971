// Start-up of the call desk against the demo database: switches, their rows and log entries, and the error paths.
#include "desk/core/DeskError.h"
#include "desk/core/frmArdena.h"
#include "tests/desk/core/DeskFixture.h"
#include "tests/desk/core/WhenShown.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QAction>
#include <QLabel>

namespace {
// The MSN most tests dial. The demo data lists it first among the companies, as "Baker & Sons
// Plumbing [0301234501]", so a connect to it selects index 0.
const QString msn = QStringLiteral("0301234501");
// A number the demo callers table already holds: a connect from it fills the caller boxes with Ann
// Lee of Lee Consulting in Berlin.
const QString knownCaller = QStringLiteral("0307654321");

// Joins every globallogs row as LogEvent|LogLevel|MSN|CallerNr, oldest first and separated by ';',
// so one string compares the whole log. A row without MSN or caller reads like "manual call|0||".
QString logRows()
{
    return test::TestDatabase::scalar(QStringLiteral(
        "select group_concat(concat(LogEvent,'|',LogLevel,'|',MSN,'|',CallerNr) order by LogTime separator ';') "
        "from ardena_user.globallogs"));
}
} // namespace

using DeskStartup = DeskDbTest;

// An empty command line is a manual call. All five companies are listed but none is chosen, the
// caller number shows "unknown", and there is exactly one log row, at level 0, with an empty MSN
// and caller.
TEST_F(DeskStartup, ManualCallFillsListsAndLogs)
{
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(QString()));
    EXPECT_EQ(window.cmbCompname->count(), 5);
    EXPECT_EQ(window.cmbCompname->itemText(0), QStringLiteral("Baker & Sons Plumbing [0301234501]"));
    EXPECT_EQ(window.cmbCompname->currentIndex(), -1);
    EXPECT_EQ(clientMSN.size(), 5u);
    EXPECT_EQ(window.lstLanguages->count(), 2);
    EXPECT_EQ(window.lstLanguages->currentRow(), 0);
    // Row 0 is selected in the list while lastLanguageIndex reads 1; the two values are checked
    // separately.
    EXPECT_EQ(lastLanguageIndex, 1);
    EXPECT_EQ(window.txtCallphonenr->text(), QStringLiteral("unknown"));
    // The initials box holds at most three characters of the user's initials; left(3) gives the
    // whole string when it is shorter.
    EXPECT_EQ(window.txtUserInitials->text(), currentUserInitials.left(3));
    EXPECT_EQ(logRows(), QStringLiteral("manual call|0||"));
    EXPECT_FALSE(window.Ended());
}

// With "/setup" the word after the switch lands in the MSN field of the log row, though the event
// is still a manual call.
TEST_F(DeskStartup, SetupWithAWordIsAManualCallForThatWord)
{
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(QStringLiteral("/setup x")));
    EXPECT_EQ(logRows(), QStringLiteral("manual call|0|x|"));
}

// "/forcecon" with an MSN but no ringing row still connects: the duration timer runs, the MSN's
// company is selected, one msnlogs row counts the call, and no activecalls row is created.
TEST_F(DeskStartup, ForcedConnectWithoutRingingRow)
{
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(QStringLiteral("/forcecon ") + msn));
    EXPECT_TRUE(window.ConCall);
    EXPECT_TRUE(window.ForcedCon);
    EXPECT_TRUE(window.tmrDurationShow->isActive());
    EXPECT_EQ(window.cmbCompname->currentIndex(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.activecalls")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select concat(MSN,'|',Calls,'|',eMail,'|',UserInitials,'|',ComputerName) "
                                    "from ardena_user.msnlogs")),
              msn + QStringLiteral("|1|0|") + currentUserInitials + QLatin1Char('|') + localComputerName);
    EXPECT_EQ(logRows(), QStringLiteral("connected call (forced)|0|") + msn + QLatin1Char('|'));

    // Closing deletes nothing, as there is no answered row.
    sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, '', 1)"), {msn});
    // With AskBeforeCancel at 0 the close asks nothing, so no answer is scripted. The row inserted
    // above has inc 1 and an empty caller, and it must survive the close.
    setting(QStringLiteral("AskBeforeCancel"), 0);
    window.close();
    EXPECT_TRUE(window.Ended());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.activecalls")), QStringLiteral("1"));
}

// "/con" claims the ringing row (inc 1) for its MSN and caller. Afterwards inc is 0 and con is 1,
// read as "01", and the row carries this desk's user, initials and computer.
TEST_F(DeskStartup, ConnectTakesOverTheRingingRowAndShowsTheCaller)
{
    sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"), {msn, knownCaller});
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(QStringLiteral("/con ") + msn + QLatin1Char(' ') + knownCaller));
    EXPECT_EQ(scalar(QStringLiteral("select concat(inc,con,'|',UserName,'|',UserInitials,'|',ComputerName) "
                                    "from ardena_user.activecalls")),
              QStringLiteral("01|") + currentUserName + QLatin1Char('|') + currentUserInitials + QLatin1Char('|')
                  + localComputerName);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.msnlogs where Calls=1")), QStringLiteral("1"));
    EXPECT_EQ(logRows(), QStringLiteral("connected call|0|") + msn + QLatin1Char('|') + knownCaller);
    EXPECT_EQ(window.txtCallphonenr->text(), knownCaller);
    EXPECT_EQ(window.txtEmailortel->text(), knownCaller);
    EXPECT_EQ(window.txtCallperson->text(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(window.txtCallcomp->text(), QStringLiteral("Lee Consulting"));
    EXPECT_EQ(window.txtCallcity->text(), QStringLiteral("Berlin"));

    // AskBeforeCancel is 1 in the demo data: "No" keeps the window and the row.
    MessageBox::script({MessageBox::Answer::No});
    // The close is answered No, so the window stays open and so does its activecalls row.
    window.close();
    EXPECT_FALSE(window.Ended());
    EXPECT_EQ(MessageBox::shown().back().title, QStringLiteral("Warning"));
    EXPECT_EQ(lastBoxText(), QStringLiteral("Are you sure you want to close the window without sending a message?"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.activecalls")), QStringLiteral("1"));

    // The same question answered Yes ends the window and deletes the claimed row. The forced
    // connect above had no row of its own, so its close deleted nothing.
    MessageBox::script({MessageBox::Answer::Yes});
    window.close();
    EXPECT_TRUE(window.Ended());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.activecalls")), QStringLiteral("0"));
}

// The close box records the caller as typed; "Exit" leaves the callers table alone.
TEST_F(DeskStartup, CloseBoxRecordsTheCallerAndExitDoesNot)
{
    const QString newCaller = QStringLiteral("0309999");
    const QString callerRow = QStringLiteral("select concat(CallerPerson,'|',CallerCity,'|',TimesOfCalls) "
                                             "from ardena_user.callers where CallerNr=?");
    // The Exit round must come first. The close-box round then finds no callers row for the number
    // and creates one with TimesOfCalls 1. Reversed, the Exit check would see the row that the
    // close box wrote.
    for (const bool viaExit : {true, false}) {
        // Each round starts from exactly one ringing row, whatever the previous round left behind.
        sql(QStringLiteral("delete from ardena_user.activecalls"));
        sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"), {msn, newCaller});
        frmArdena window;
        ASSERT_TRUE(window.Form_Load(QStringLiteral("/con ") + msn + QLatin1Char(' ') + newCaller));
        window.txtCallperson->setText(QStringLiteral("Eve Roe"));
        window.txtCallcity->setText(QStringLiteral("Hamburg"));
        // One Yes is enough: the only box is the close question, asked because AskBeforeCancel is
        // 1 in the demo data.
        MessageBox::script({MessageBox::Answer::Yes});
        if (viaExit)
            window.mnuExit->trigger();
        else
            window.close();
        ASSERT_TRUE(window.Ended()) << (viaExit ? "exit" : "close box");
        if (viaExit)
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.callers where CallerNr=?"), {newCaller}),
                      QStringLiteral("0"));
        else
            EXPECT_EQ(scalar(callerRow, {newCaller}), QStringLiteral("Eve Roe|Hamburg|1"));
    }

    // A known caller closed again: the changed city is asked about, the count goes up.
    sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"), {msn, newCaller});
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(QStringLiteral("/con ") + msn + QLatin1Char(' ') + newCaller));
    window.txtCallcity->setText(QStringLiteral("Bremen"));
    // The first answer is for the close question and the second for the changed-details question.
    // The second box is shown last and is titled "Warnung", not "Warning" like the close question.
    MessageBox::script({MessageBox::Answer::Yes, MessageBox::Answer::Yes});
    window.close();
    ASSERT_TRUE(window.Ended());
    EXPECT_EQ(MessageBox::shown().back().title, QStringLiteral("Warnung"));
    EXPECT_EQ(scalar(callerRow, {newCaller}), QStringLiteral("Eve Roe|Bremen|2"));
}

// The ringing window has the caller boxes but none of the message's: its close box records the caller all the same.
// Dismissing a ringing window records no caller and counts no call, whatever
// was typed and whatever another desk stored meanwhile.
TEST_F(DeskStartup, RingingWindowCloseBoxLeavesTheCaller)
{
    // Puts every caller row in one string ordered by number, so comparing it before and after the
    // close catches a row added or changed anywhere in the table.
    const QString callers = QStringLiteral(
        "select group_concat(concat_ws('|',CallerNr,CallerComp,CallerPerson,CallerCity,TimesOfCalls) "
        "order by CallerNr) from ardena_user.callers");
    // Three cases: a known number, an unknown one, and one whose row is inserted after the window
    // loaded, as if the answering desk stored it.
    struct Case {
        const char *name;
        QString number;
        bool storedMeanwhile;
    } cases[] = {{"known number", knownCaller, false}, {"new number", QStringLiteral("0305550003"), false},
        {"stored by the answering desk meanwhile", QStringLiteral("0305550004"), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes rows left by the previous case; the window then loads from the command line with
        // no activecalls row in place.
        sql(QStringLiteral("delete from ardena_user.activecalls"));
        frmArdena window(nullptr, frmArdena::Layout::Ringing);
        ASSERT_TRUE(window.Form_Load(QStringLiteral("/inc ") + msn + QLatin1Char(' ') + c.number));
        window.txtCallperson->setText(QStringLiteral("Rita Ring"));
        // The row goes in after Form_Load, so the window loaded the number as unknown while the
        // table now holds it.
        if (c.storedMeanwhile)
            sql(QStringLiteral("insert into ardena_user.callers (CallerNr, CallerComp, CallerPerson, CallerCity, "
                               "TimesOfCalls) values (?, 'Acme', 'Ann Acme', 'Ulm', 1)"),
                {c.number});
        // The snapshot is taken after the insert, so only changes made by the close itself are
        // checked.
        const QString before = scalar(callers);
        // Drops boxes from earlier cases so that the loop below sees only the boxes of this close.
        MessageBox::clear();
        MessageBox::script({MessageBox::Answer::Yes});
        window.close();
        ASSERT_TRUE(window.Ended());
        EXPECT_EQ(scalar(callers), before);
        // The one question is whether to close; none about changed caller details.
        for (const auto &box : MessageBox::shown())
            EXPECT_FALSE(box.text.startsWith(QStringLiteral("You have changed"))) << box.text.toStdString();
    }
}

// Save for later writes the message to msg_content, read back as the row with the highest ID. It
// reports this on the subtitle, and the window stays open.
TEST_F(DeskStartup, SaveForLaterStoresTheMessageAndSaysSo)
{
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(QStringLiteral("/forcecon ") + msn + QLatin1Char(' ') + knownCaller));
    window.txtCallperson->setText(QStringLiteral("Ann Lee"));
    window.txtMoreinfos->setPlainText(QStringLiteral("Kept for later"));
    window.mnuSave->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select concat(MSN,'|',CallerNr,'|',CallerPerson,'|',CallerInfos) "
                                    "from ardena_user.msg_content order by ID desc limit 1")),
              msn + QLatin1Char('|') + knownCaller + QStringLiteral("|Ann Lee|Kept for later"));
    EXPECT_TRUE(frmSubtitle::busy());
    EXPECT_EQ(Subtitle().lblText[1]->text(), QStringLiteral("Saved message for later use"));
    EXPECT_FALSE(window.Ended());
}

TEST_F(DeskStartup, ConnectWithoutRingingRowEndsSilently)
{
    // Taken by another desk already: inc is 0.
    sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc, con, ComputerName) "
                       "values (?, ?, 0, 1, 'desk9')"),
        {msn, knownCaller});
    // Four lines: the taken row's own caller, another caller for the same MSN, an empty MSN (two
    // blanks before the caller), and "/forcecon" with nothing after it. Each must fail and end the
    // window.
    for (const QString &line : {QStringLiteral("/con ") + msn + QStringLiteral(" ") + knownCaller,
                                QStringLiteral("/con ") + msn + QStringLiteral(" 0309999"),
                                QStringLiteral("/con  ") + knownCaller, QStringLiteral("/forcecon")}) {
        frmArdena window;
        EXPECT_FALSE(window.Form_Load(line)) << line.toStdString();
        EXPECT_TRUE(window.Ended());
    }
    // Checked once after the loop, so none of the four lines may have shown a box or written a
    // row.
    EXPECT_TRUE(MessageBox::shown().empty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.msnlogs")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.globallogs")), QStringLiteral("0"));
}

// The MSN these tests treat as blacklisted ends every switch before any row is written. With
// SubtitleBlacklistedMSN at 0 no subtitle is shown, so the fixture's clock records no waits.
TEST_F(DeskStartup, BlacklistedMsnEndsWithoutRows)
{
    setting(QStringLiteral("SubtitleBlacklistedMSN"), 0);
    for (const char *sw : {"/inc ", "/con ", "/forcecon "}) {
        frmArdena window;
        EXPECT_FALSE(window.Form_Load(QLatin1String(sw) + QStringLiteral("0301234599 ") + knownCaller)) << sw;
    }
    EXPECT_TRUE(clock.waits().empty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.activecalls")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.msnlogs")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.globallogs")), QStringLiteral("0"));
}

// With the demo data's own subtitle setting, "/inc" for the blacklisted MSN shows its subtitle and
// waits until it is gone before ending; at least 5000 ms pass on the fixture's clock.
TEST_F(DeskStartup, BlacklistedIncomingShowsItsSubtitleFirst)
{
    frmArdena window;
    EXPECT_FALSE(window.Form_Load(QStringLiteral("/inc 0301234599 ") + knownCaller));
    EXPECT_TRUE(window.Ended());
    EXPECT_FALSE(frmSubtitle::busy()); // the desk waited for the subtitle to go
    EXPECT_GE(clock.elapsedMs(), 5000);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.activecalls")), QStringLiteral("0"));
}

TEST_F(DeskStartup, ParameterErrors)
{
    struct Row {
        QString line;
    } rows[] = {{QStringLiteral("/bogus x")}, {QStringLiteral("/inc  ") + knownCaller}, {QStringLiteral(" /inc 4711")}};
    for (const Row &row : rows) {
        // The log and the boxes are cleared each round because the checks expect exactly one of
        // each.
        sql(QStringLiteral("delete from ardena_user.globallogs"));
        MessageBox::clear();
        frmArdena window;
        EXPECT_FALSE(window.Form_Load(row.line));
        ASSERT_EQ(MessageBox::shown().size(), 1u) << row.line.toStdString();
        EXPECT_EQ(MessageBox::shown()[0].title, QStringLiteral("Ardena"));
        EXPECT_EQ(lastBoxText(), QStringLiteral("Fehler beim Verarbeiten der Parameter!\r\n\r\n") + row.line);
        EXPECT_EQ(logRows(), QStringLiteral("parameter error (") + row.line + QStringLiteral(")|2||"));
    }
}

// A host on the test network that the connection fails to reach. The box names it along with port
// 3306, and globallogs stays empty.
TEST_F(DeskStartup, FailedConnectionShowsTheHostAndLogsNothing)
{
    const QString nowhere = qEnvironmentVariable("ARDENA_TEST_NET") + QStringLiteral(".250");
    writeIni({{"SQLServer", nowhere}});
    frmArdena window;
    // The switch is invalid as well, yet the last box is the connection message.
    EXPECT_FALSE(window.Form_Load(QStringLiteral("/bogus x")));
    EXPECT_EQ(lastBoxText(), QStringLiteral("Connection to MySQL server '") + nowhere
                                 + QStringLiteral("' on port 3306 failed.\r\nPlease check your settings!"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.globallogs")), QStringLiteral("0"));
}

TEST_F(DeskStartup, PositionThatIsNoNumberStopsTheStart)
{
    // PosX is present but empty, so it cannot be read as a number, and the start stops with error
    // 13.
    writeIni({{"SQLServer", test::TestDatabase::host()}, {"PosX", QString()}});
    frmArdena window;
    EXPECT_FALSE(window.Form_Load(QString()));
    EXPECT_EQ(lastBoxText(), QStringLiteral("Error #13 occured!\r\nType mismatch"));
    // No connection yet: nothing could be logged.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.globallogs")), QStringLiteral("0"));
}

TEST_F(DeskStartup, ProgramErrorWithConnectionIsLogged)
{
    // A window that fails while it shows the caller: the connection is open by then.
    struct FailingWindow : frmArdena {
        // Throwing from ShowCaller makes the failure happen after the logon, because a connect
        // with a known caller fills the caller boxes.
        void ShowCaller(const CallerDetails &) override { throw DeskError(TypeMismatch, QStringLiteral("Type mismatch")); }
    } window;
    EXPECT_FALSE(window.Form_Load(QStringLiteral("/forcecon 0301234501 0307654321")));
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(lastBoxText(), QStringLiteral("Error #13 occured!\r\nType mismatch"));
    // Filtered with like because other log rows may stand beside the error row.
    EXPECT_EQ(scalar(QStringLiteral("select concat(LogEvent,'|',LogLevel) from ardena_user.globallogs "
                                    "where LogEvent like 'program error%'")),
              QStringLiteral("program error #13 / Type mismatch|2"));
}

TEST_F(DeskStartup, AccessLayerErrorIsNotLoggedAgain)
{
    // A languages table the desk cannot read breaks the start after the logon.
    sql(QStringLiteral("alter table ardena_master.languages rename to ardena_master.languages_gone"));
    frmArdena window;
    EXPECT_FALSE(window.Form_Load(QString()));
    // The table is renamed back before any ASSERT can end the test early, so later tests find it
    // in place.
    sql(QStringLiteral("alter table ardena_master.languages_gone rename to ardena_master.languages"));
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    // Only the error number at the start of the text is checked.
    EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("Error #40004 occured!\r\n")));
    // 40000 and above are the access layer's own: not logged again.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.globallogs")), QStringLiteral("0"));
}

TEST_F(DeskStartup, WithoutAHostTheSetupComesFirstAndItsCancelEnds)
{
    // An empty SQLServer brings up the setup window first; the hook closes it, which counts as a
    // cancel.
    writeIni({{"SQLServer", QString()}});
    whenShown(QStringLiteral("frmInit"), [](QWidget *setup) { setup->close(); });
    frmArdena window;
    // The "/inc" line is never acted on: the start ends at the cancel question, so no activecalls
    // row appears.
    EXPECT_FALSE(window.Form_Load(QStringLiteral("/inc 4711 030")));
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("This will cancel the initialization process.")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.activecalls")), QStringLiteral("0"));
}

TEST_F(DeskStartup, UnwritableDebugFileIsSkipped)
{
    // A debug file in a folder that does not exist neither stops the start nor shows a box.
    writeIni({{"SQLServer", test::TestDatabase::host()}, {"DebugFile", appData.path() + QStringLiteral("/no/such/dir/d.txt")}});
    frmArdena window;
    EXPECT_TRUE(window.Form_Load(QString()));
    EXPECT_TRUE(MessageBox::shown().empty());

    const QString debug = appData.path() + QStringLiteral("/debug.txt");
    // With a writable path, the file ends with the second start's command line followed by CRLF.
    writeIni({{"SQLServer", test::TestDatabase::host()}, {"DebugFile", debug}});
    frmArdena second;
    EXPECT_TRUE(second.Form_Load(QStringLiteral("/setup x")));
    QFile file(debug);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith(QByteArray("/setup x\r\n")));
}
