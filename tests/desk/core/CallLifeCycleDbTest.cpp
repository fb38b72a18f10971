// The ringing window and "/end" against the demo database, on a manual clock: polls, answers, time-outs.
#include "common/gui/WindowTransparency.h"
#include "desk/core/frmArdena.h"
#include "tests/desk/core/DeskFixture.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTextEdit>

namespace {
const QString msn = QStringLiteral("0301234501");
const QString caller = QStringLiteral("0307654321");
const QString incLine = QStringLiteral("/inc ") + msn + QLatin1Char(' ') + caller;

// Counts the rows still ringing (inc=1) for the fixed MSN and caller. The count comes back as the
// database's text, so callers compare it with "1" or "0".
QString ringingRows()
{
    return test::TestDatabase::scalar(
        QStringLiteral("select count(*) from ardena_user.activecalls where MSN=? and CallerNr=? and inc=1"), {msn, caller});
}
} // namespace

using Ringing = DeskDbTest;

// Both windows load the same /inc line, yet one ringing row remains, so a repeated /inc for a call
// adds no row. The compact Ringing layout leaves the buttons, send frame and status bar null. It
// still shows the same company, messages, infos and caller, with a client area of equal height.
TEST_F(Ringing, IncomingTwiceLeavesOneRingingRowInACompactWindow)
{
    frmArdena first;
    ASSERT_TRUE(first.Form_Load(incLine));
    // The program builds only the ringing window's frames for "/inc".
    frmArdena second(nullptr, frmArdena::Layout::Ringing);
    ASSERT_TRUE(second.Form_Load(incLine));
    EXPECT_EQ(ringingRows(), QStringLiteral("1"));
    EXPECT_EQ(second.fraButtons, nullptr);
    EXPECT_EQ(second.fraSend, nullptr);
    EXPECT_EQ(second.stbInfos, nullptr);
    EXPECT_EQ(second.txtCompname->text(), first.txtCompname->text());
    EXPECT_EQ(second.txtGrmsg->toPlainText(), first.txtGrmsg->toPlainText());
    EXPECT_EQ(second.txtInfos->toPlainText(), first.txtInfos->toPlainText());
    EXPECT_EQ(second.txtCallperson->text(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(second.findChild<QWidget *>(QStringLiteral("client"))->height(),
              first.findChild<QWidget *>(QStringLiteral("client"))->height());

    // The default-layout window for a ringing call hides every frame below the caller and locks
    // the company combo. It disables all menus but the question-mark one.
    EXPECT_TRUE(first.IncCall);
    EXPECT_FALSE(first.fraButtons->isVisibleTo(&first));
    EXPECT_FALSE(first.fraMessage->isVisibleTo(&first));
    EXPECT_FALSE(first.fraSend->isVisibleTo(&first));
    EXPECT_FALSE(first.stbInfos->isVisibleTo(&first));
    EXPECT_FALSE(first.cmbCompname->isEnabled());
    for (QMenu *menu : {first.mnuFile, first.mnuMessage, first.mnuExtras, first.mnuConfiguration})
        EXPECT_FALSE(menu->menuAction()->isEnabled());
    EXPECT_TRUE(first.mnuQMark->menuAction()->isEnabled());
    EXPECT_TRUE(IsWindowTranslucent(&first)); // TransparentIncomingWindow is 1 in the demo data
    EXPECT_EQ(first.cmbCompname->currentIndex(), 0);
    EXPECT_EQ(first.txtCallperson->text(), QStringLiteral("Ann Lee"));
    // Nothing is logged for a ringing call.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.globallogs")), QStringLiteral("0"));

    // Two seconds on the manual clock run several polls. Neither window ends, because the row
    // still rings.
    clock.advance(2000);
    EXPECT_FALSE(first.Ended());
    EXPECT_FALSE(second.Ended());
}

// With the setting off the window stays opaque. An MSN absent from the data leaves the combo
// unselected (index -1) and names the number in the company field.
TEST_F(Ringing, OpaqueWhenTheSettingIsOffAndUnknownMsnIsNamed)
{
    setting(QStringLiteral("TransparentIncomingWindow"), 0);
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(QStringLiteral("/inc 0309999999 ") + caller));
    EXPECT_FALSE(IsWindowTranslucent(&window));
    EXPECT_EQ(window.cmbCompname->currentIndex(), -1);
    EXPECT_EQ(window.txtCompname->text(), QStringLiteral("MSN (0309999999) not found!"));
}

TEST_F(Ringing, AnsweredElsewhereShowsWhoAndEnds)
{
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(incLine));
    // The first poll at 500 ms still finds the row ringing. The update below then marks the call
    // connected by another user on another computer.
    clock.advance(500);
    EXPECT_FALSE(window.Ended());
    sql(QStringLiteral("update ardena_user.activecalls set inc=0, con=1, UserName='Bob Stone', ComputerName='desk9'"));

    // Looks at the subtitle while the desk waits for it to go.
    QString shown;
    // A ClockTimer fires only as the manual clock moves, including waits the desk makes inside a
    // poll. So the probe can read the subtitle while the desk is still waiting for it.
    ClockTimer probe;
    probe.setSingleShot(true);
    QObject::connect(&probe, &ClockTimer::timeout, [&] { shown = Subtitle().lblText[1]->text(); });
    probe.start(700);
    clock.advance(500);
    EXPECT_EQ(shown, QStringLiteral("Call answered by Bob Stone on desk9"));
    EXPECT_TRUE(window.Ended());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(frmSubtitle::busy()); // it ended only after the subtitle had gone
    // At least 6000 ms pass, far beyond the 1000 ms the test advanced itself. The rest is waiting
    // the desk did before it ended.
    EXPECT_GE(clock.elapsedMs(), 1000 + 5000);
}

// With SubtitleCallAnsweredBy at 0 the same update ends the window at the very first poll. That
// leaves the clock at exactly 500 ms.
TEST_F(Ringing, AnsweredElsewhereWithoutSubtitleEndsAtOnce)
{
    setting(QStringLiteral("SubtitleCallAnsweredBy"), 0);
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(incLine));
    sql(QStringLiteral("update ardena_user.activecalls set inc=0, con=1, UserName='Bob', ComputerName='desk9'"));
    clock.advance(500);
    EXPECT_TRUE(window.Ended());
    EXPECT_FALSE(frmSubtitle::busy());
    EXPECT_EQ(clock.elapsedMs(), 500);
}

// When the answering computer is this one, the window ends after a single recorded wait of 3000 ms
// and shows no subtitle.
TEST_F(Ringing, AnsweredHereEndsAfterThreeSeconds)
{
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(incLine));
    sql(QStringLiteral("update ardena_user.activecalls set inc=0, con=1, ComputerName=?"), {localComputerName});
    clock.advance(500);
    EXPECT_TRUE(window.Ended());
    EXPECT_EQ(clock.waits(), std::vector<qint64>{3000});
    EXPECT_FALSE(frmSubtitle::busy());
}

// With CloseWinAfterRingStops on, as in the first block, a deleted row ends the window at the next
// poll. With it off, the missing row is ignored and only the 30-second limit from the load ends
// the window: 29900 ms is too short, 30000 ends it.
TEST_F(Ringing, RowGoneEndsOnlyWhenCloseWinAfterRingStops)
{
    {
        frmArdena window;
        ASSERT_TRUE(window.Form_Load(incLine));
        sql(QStringLiteral("delete from ardena_user.activecalls"));
        clock.advance(500);
        EXPECT_TRUE(window.Ended());
    }
    setting(QStringLiteral("CloseWinAfterRingStops"), 0);
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(incLine));
    const qint64 started = clock.elapsedMs();
    sql(QStringLiteral("delete from ardena_user.activecalls"));
    clock.advance(29900);
    EXPECT_FALSE(window.Ended());
    clock.advance(100); // the 30-second time-out
    EXPECT_TRUE(window.Ended());
    EXPECT_EQ(clock.elapsedMs() - started, 30000);
}

// The 30-second limit is exact to the millisecond: 29999 ms leaves the window open, one more ends
// it.
TEST_F(Ringing, StillRingingEndsAfterThirtySeconds)
{
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(incLine));
    clock.advance(29999);
    EXPECT_FALSE(window.Ended());
    clock.advance(1);
    EXPECT_TRUE(window.Ended());
    EXPECT_EQ(ringingRows(), QStringLiteral("1")); // the row stays for a later "/inc"
}

// Two rows for the MSN: the ringing one for this caller and a connected one for another number.
// /end returns false from Form_Load, waits 2000 ms once and deletes only the ringing row.
TEST_F(Ringing, EndDeletesTheRingingRowAfterTwoSeconds)
{
    sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"), {msn, caller});
    sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc, con) values (?, '0300', 0, 1)"), {msn});
    frmArdena window(nullptr, frmArdena::Layout::Hidden); // as the program builds it for "/end"
    EXPECT_FALSE(window.Form_Load(QStringLiteral("/end ") + msn + QLatin1Char(' ') + caller));
    EXPECT_TRUE(window.Ended());
    EXPECT_EQ(clock.waits(), std::vector<qint64>{2000});
    EXPECT_EQ(ringingRows(), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.activecalls")), QStringLiteral("1"));
}

// Calls without a number that the bridge names by their id end and close on
// their own rows only.
TEST_F(Ringing, WithheldCallsEndAndCloseOnlyTheirOwnRows)
{
    // Lists every activecalls row as CallerNr|inc|con, ordered by caller and joined with ';'. An
    // empty table gives an empty result.
    const auto rows = [] {
        return scalar(QStringLiteral("select group_concat(concat_ws('|', CallerNr, inc, con) order by CallerNr "
                                     "separator ';') from ardena_user.activecalls"));
    };
    // Each withheld call is stored with the prefix "withheld ID" plus the bridge's id as its
    // CallerNr.
    for (const char *id : {"17", "18", "19"})
        sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"),
            {msn, QStringLiteral("withheld ID ") + QLatin1String(id)});
    {
        frmArdena window(nullptr, frmArdena::Layout::Hidden); // as the program builds it for "/end"
        // The double space leaves the caller argument empty, so 17 is read as the call id. Only
        // row 17 goes.
        EXPECT_FALSE(window.Form_Load(QStringLiteral("/end ") + msn + QStringLiteral("  17")));
    }
    EXPECT_EQ(rows(), QStringLiteral("withheld ID 18|1|0;withheld ID 19|1|0"));

    frmArdena window;
    // /con for id 18 shows the number as "unknown" and turns only row 18 from ringing to
    // connected. Closing with AskBeforeCancel off then deletes that row alone.
    ASSERT_TRUE(window.Form_Load(QStringLiteral("/con ") + msn + QStringLiteral("  18")));
    EXPECT_EQ(window.txtCallphonenr->text(), QStringLiteral("unknown"));
    EXPECT_EQ(rows(), QStringLiteral("withheld ID 18|0|1;withheld ID 19|1|0"));
    setting(QStringLiteral("AskBeforeCancel"), 0);
    window.close();
    EXPECT_TRUE(window.Ended());
    EXPECT_EQ(rows(), QStringLiteral("withheld ID 19|1|0"));
}

// With CloseWinAfterRingStops off, /end neither waits nor deletes the ringing row, and it writes
// no log line.
TEST_F(Ringing, EndLeavesTheRowWhenTheSettingIsOff)
{
    setting(QStringLiteral("CloseWinAfterRingStops"), 0);
    sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"), {msn, caller});
    frmArdena window(nullptr, frmArdena::Layout::Hidden); // as the program builds it for "/end"
    EXPECT_FALSE(window.Form_Load(QStringLiteral("/end ") + msn + QLatin1Char(' ') + caller));
    EXPECT_TRUE(clock.waits().empty());
    EXPECT_EQ(ringingRows(), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.globallogs")), QStringLiteral("0"));
}

// Closing the shared connection makes the next poll fail. The window then ends after showing
// exactly one box, which starts with "Error #400".
TEST_F(Ringing, LostDatabaseDuringThePollEndsWithAMessage)
{
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(incLine));
    dbConnection.Close();
    clock.advance(500);
    EXPECT_TRUE(window.Ended());
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_TRUE(lastBoxText().startsWith(QStringLiteral("Error #400")));
}
