// The global log viewer over the call window: opening filter, levels, colours, the MSN double-click, scrolling.
#include "desk/reports/frmGlobalLogs.h"
#include "tests/desk/core/CallWindowFixture.h"
#include "tests/support/TimeBounds.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// The fixture builds the call window through CallWindowTest, so each test here has a frmGlobalLogs
// owner and a database.
class GlobalLogsWindow : public CallWindowTest {
protected:
    void SetUp() override
    {
        CallWindowTest::SetUp();
        // This runs after the base SetUp, so every row count below covers only the rows the test
        // itself inserts.
        sql("delete from ardena_user.globallogs"); // the window's own start entry
    }

    // Inserts one log row at 11:12:13 with initials AB and computer desk1. The event text carries
    // the level, so level 2 becomes "event 2". With an empty user name, the grid's UserName column
    // shows the initials instead, as the opening test expects "AB".
    static void entry(const QString &date, int level, const QString &msn, const QString &user = QStringLiteral("anna"))
    {
        sql("insert into ardena_user.globallogs (LogDate, LogTime, LogEvent, LogLevel, MSN, CallerNr, UserName, "
            "UserInitials, ComputerName) values (?, '11:12:13', ?, ?, ?, '', ?, 'AB', 'desk1')",
            {date, QStringLiteral("event %1").arg(level), level, msn, user});
    }

    // Shows the viewer and waits for the load of its opening (30 s for a loaded machine).
    static void open(frmGlobalLogs &logs)
    {
        logs.show();
        // The load runs while events are processed in 50 ms slices. The deadline turns a load that
        // never ends into a failed ASSERT rather than a hung run. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE because the ASSERT only leaves this helper.
        QDeadlineTimer deadline(test::kHangGuardMs);
        while (!logs.Loaded() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(logs.Loaded());
    }

    // Reads column c top to bottom, taking for granted that every cell holds an item.
    static QStringList column(const QTableWidget *grid, int c)
    {
        QStringList texts;
        for (int row = 0; row < grid->rowCount(); ++row)
            texts << grid->item(row, c)->text();
        return texts;
    }
};

// May holds the newest entries in the table. With level 0 unticked, only May's level 1 and 2 rows
// show; the June row is excluded. Level 1 is green in column 2 and level 2 is red in column 7.
// Ticking level 0 adds the 1 May row first, in navy.
TEST_F(GlobalLogsWindow, OpensOnTheMonthWithNoticesAndErrors)
{
    entry("2024-05-01", 0, "0301234501");
    entry("2024-05-17", 1, "0301234501");
    entry("2024-05-31", 2, "0301234502", "");
    entry("2024-06-01", 2, "0301234502");
    frmGlobalLogs logs(window.get());
    ASSERT_NO_FATAL_FAILURE(open(logs));
    EXPECT_EQ(logs.windowTitle(), "Ardena II - Global Logs");
    EXPECT_EQ(logs.cmbMonth->currentText(), "May");
    EXPECT_EQ(logs.cmbYear->currentText(), "2024");
    EXPECT_EQ(logs.cmbYear->count(), 7);
    EXPECT_FALSE(logs.chkLogLevel[0]->isChecked());
    EXPECT_FALSE(logs.chkMSNFilter->isChecked());
    EXPECT_FALSE(logs.txtPleaseWait->isVisible());
    ASSERT_EQ(logs.fgrGlobalLogs->rowCount(), 2);
    EXPECT_EQ(logs.fgrGlobalLogs->horizontalHeaderItem(6)->text(), "UserName");
    EXPECT_EQ(column(logs.fgrGlobalLogs, 3), QStringList({"1", "2"}));
    EXPECT_EQ(column(logs.fgrGlobalLogs, 6), QStringList({"anna", "AB"}));
    EXPECT_EQ(logs.fgrGlobalLogs->item(0, 2)->foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(logs.fgrGlobalLogs->item(1, 7)->foreground().color(), QColor(255, 0, 0));

    logs.chkLogLevel[0]->click();
    ASSERT_EQ(logs.fgrGlobalLogs->rowCount(), 3);
    EXPECT_EQ(logs.fgrGlobalLogs->item(0, 0)->foreground().color(), QColor(0, 0, 128));

    // setCurrentIndex on its own does not emit activated, so the test emits it to reload. Index 5
    // is June, counting January as 0.
    logs.cmbMonth->setCurrentIndex(5);
    emit logs.cmbMonth->activated(5);
    EXPECT_EQ(column(logs.fgrGlobalLogs, 0), QStringList({"2024-06-01"}));
}

// Unticking level 1 leaves errors only, and May has none, so the grid is empty without a message.
// Unticking level 2 as well leaves no level at all, which brings the message, and nothing is
// loaded.
TEST_F(GlobalLogsWindow, NoLevelTickedAsksForOneAndLoadsNothing)
{
    entry("2024-05-02", 1, "0301234501");
    frmGlobalLogs logs(window.get());
    ASSERT_NO_FATAL_FAILURE(open(logs));
    ASSERT_EQ(logs.fgrGlobalLogs->rowCount(), 1);
    logs.chkLogLevel[1]->click();
    ASSERT_EQ(logs.fgrGlobalLogs->rowCount(), 0); // errors only
    EXPECT_TRUE(MessageBox::shown().empty());
    logs.chkLogLevel[2]->click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena");
    EXPECT_EQ(MessageBox::shown()[0].text, "Please select at least one log-level!");
    EXPECT_EQ(logs.fgrGlobalLogs->rowCount(), 0);
    EXPECT_FALSE(logs.txtPleaseWait->isVisible());
}

// Row 1 is the 3 May entry. Its MSN goes into the filter and ticks it, yet the grid keeps both
// rows until Refresh applies the filter.
TEST_F(GlobalLogsWindow, DoubleClickTakesTheMsnForTheNextRefresh)
{
    entry("2024-05-02", 1, "0301234501");
    entry("2024-05-03", 1, "0301234502");
    frmGlobalLogs logs(window.get());
    ASSERT_NO_FATAL_FAILURE(open(logs));
    logs.fgrGlobalLogs->setCurrentCell(1, 2);
    logs.fgrGlobalLogs_DblClick();
    EXPECT_EQ(logs.txtMSNFilter->text(), "0301234502");
    EXPECT_TRUE(logs.chkMSNFilter->isChecked());
    EXPECT_EQ(logs.fgrGlobalLogs->rowCount(), 2);
    logs.cmdRefreshLog->click();
    EXPECT_EQ(column(logs.fgrGlobalLogs, 4), QStringList({"0301234502"}));
}

// Thirty rows, one per day of May, are more than the grid shows at once, so the view must have
// scrolled to the bottom.
TEST_F(GlobalLogsWindow, ManyEntriesScrollToTheLast)
{
    for (int day = 1; day <= 30; ++day)
        entry(QStringLiteral("2024-05-%1").arg(day, 2, 10, QLatin1Char('0')), 1, "0301234501");
    frmGlobalLogs logs(window.get());
    ASSERT_NO_FATAL_FAILURE(open(logs));
    ASSERT_EQ(logs.fgrGlobalLogs->rowCount(), 30);
    // What the operator sees: the newest entry's row whole in the viewport.
    QTableWidget *grid = logs.fgrGlobalLogs;
    // visualItemRect is in viewport coordinates, so the newest row is fully visible only if the
    // viewport rect contains it whole.
    const QRect last = grid->visualItemRect(grid->item(29, 0));
    EXPECT_TRUE(grid->viewport()->rect().contains(last))
        << last.y() << "+" << last.height() << " in " << grid->viewport()->height();
}

} // namespace
