// The report windows on a real desktop (Xvfb with openbox): the log filter strip and the summary on screen.
#include "desk/reports/frmGlobalLogs.h"
#include "desk/reports/frmSummary.h"
#include "tests/desk/core/CallWindowFixture.h"
#include "tests/support/ScaledDesktop.h"
#include "tests/support/WaitUntil.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

class ReportsOnDesktop : public CallWindowTest {
protected:
    // Lets the window manager work until the condition holds.
    static bool waitFor(const std::function<bool()> &condition)
    {
        return test::waitWithEvents(condition, test::kHangGuardMs);
    }
    // Shown, framed by the window manager and painted.
    static bool framed(QWidget *w)
    {
        return waitFor([w] {
            return w->windowHandle() && w->windowHandle()->isExposed() && w->frameGeometry() != w->geometry();
        });
    }
    static void screenshot(const char *name)
    {
        QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("%1.png").arg(QLatin1String(name)));
    }
};

TEST_F(ReportsOnDesktop, GlobalLogFilterControlsAreUsable)
{
    window->show();
    frmGlobalLogs logs(window.get());
    logs.show();
    ASSERT_TRUE(framed(&logs));
    screenshot("global-logs");
    const QRect strip = logs.Frame1->contentsRect();
    std::vector<QWidget *> controls{logs.chkMSNFilter, logs.txtMSNFilter, logs.cmbMonth, logs.cmbYear,
                                    logs.cmdRefreshLog};
    controls.insert(controls.end(), logs.chkLogLevel.begin(), logs.chkLogLevel.end());
    for (QWidget *w : controls) {
        const std::string name = w->objectName().toStdString();
        EXPECT_GE(w->height(), w->fontMetrics().height()) << name;
        EXPECT_GE(w->width(), w->fontMetrics().height()) << name;
        EXPECT_TRUE(strip.contains(w->geometry())) << name;
    }
    // The grid ends above the strip, inside the window.
    EXPECT_LE(logs.fgrGlobalLogs->geometry().bottom(), logs.Frame1->y());
    EXPECT_TRUE(logs.rect().contains(logs.Frame1->geometry()));
}

TEST_F(ReportsOnDesktop, SummaryOpensCentredAndOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window->show();
    ASSERT_TRUE(waitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    // An owner low on the screen: centred on it, the summary would hang below the edge.
    window->move(screen.left() + 40, screen.bottom() - window->frameGeometry().height() / 2);
    ASSERT_TRUE(waitFor([&] { return window->frameGeometry().top() > screen.center().y(); }));
    frmSummary summary(window.get());
    summary.show();
    ASSERT_TRUE(framed(&summary));
    screenshot("summary");
    const QRect frame = summary.frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    const QRect create(summary.cmdSummaryCreate->mapToGlobal(QPoint(0, 0)), summary.cmdSummaryCreate->size());
    EXPECT_TRUE(screen.contains(create));
    // Still centred across, where the screen allows it.
    EXPECT_NEAR(frame.center().x(), std::max(window->frameGeometry().center().x(), screen.left() + frame.width() / 2),
                4);
}

// At 120 and 144 DPI on a 1280x800 screen the summary is larger than the
// screen: it fits on it, and every control scrolls into view there (both
// calendars shown). At 96 DPI nothing scrolls.
TEST_F(ReportsOnDesktop, SummaryControlsWithinReachAtEveryScale)
{
    const QString scale = test::scaleOfThisRun();
    if (scale.isEmpty())
        return test::runAtEveryScale("ReportsOnDesktop.SummaryControlsWithinReachAtEveryScale");
    window->show();
    frmSummary summary(window.get());
    summary.optSummary[3]->setChecked(true);
    summary.show();
    ASSERT_TRUE(framed(&summary));
    EXPECT_GT(test::expectEveryControlWithinReach(&summary), 15);
    EXPECT_TRUE(test::reachable(&summary, summary.cmdSummaryCreate)) << "create summary";
    screenshot(("summary-scale-" + scale).toLatin1().constData());
}

// More entries than fit: after loading, the newest one is whole in view,
// and every Date and Time cell shows its whole text.
TEST_F(ReportsOnDesktop, GlobalLogShowsTheNewestEntriesWhole)
{
    sql("delete from ardena_user.globallogs");
    sql("insert into ardena_user.globallogs (LogDate, LogTime, LogEvent, LogLevel, MSN) "
        "select '2024-05-01' + interval seq % 31 day, sec_to_time(seq * 60), concat('entry ', seq), 1, '0301234501' "
        "from ardena_user.seq_1_to_75");
    window->show();
    frmGlobalLogs logs(window.get());
    logs.show();
    ASSERT_TRUE(framed(&logs));
    logs.cmdRefreshLog->click();
    ASSERT_EQ(logs.fgrGlobalLogs->rowCount(), 75);
    QCoreApplication::processEvents();
    screenshot("global-logs-newest");
    QTableWidget *grid = logs.fgrGlobalLogs;
    const QRect newest = grid->visualItemRect(grid->item(74, 2));
    EXPECT_TRUE(grid->viewport()->rect().contains(newest)) << newest.y() << " of " << grid->viewport()->height();
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column : {0, 1}) {
            const QTableWidgetItem *cell = grid->item(row, column);
            ASSERT_LE(grid->fontMetrics().horizontalAdvance(cell->text()) + margins, grid->visualItemRect(cell).width())
                << cell->text().toStdString();
        }
}

// A long refresh: the window repaints while it runs, and a real click on
// Cancel (through the X server) stops it (half a second is promised) before
// the rows are all loaded.
TEST_F(ReportsOnDesktop, LongRefreshRepaintsAndTakesCancel)
{
    sql("delete from ardena_user.globallogs");
    sql("insert into ardena_user.globallogs (LogDate, LogTime, LogEvent, LogLevel, MSN) "
        "select '2024-05-01' + interval seq % 31 day, '10:00:00', concat('entry ', seq), 1, '0301234501' "
        "from ardena_user.seq_1_to_100000");
    window->show();
    frmGlobalLogs logs(window.get());
    logs.show();
    ASSERT_TRUE(framed(&logs));

    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    logs.prgLoading->installEventFilter(&counter);
    int paintsSeen = -1;
    bool repainted = false;
    QElapsedTimer sinceClick;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (sinceClick.isValid() || logs.prgLoading->value() <= 0)
            return;
        if (paintsSeen < 0) {
            paintsSeen = counter.paints;
            return;
        }
        if (counter.paints == paintsSeen)
            return;
        repainted = true;
        // Qt places in device-independent pixels, X in the screen's own.
        const QPoint at = logs.cmdCancelLoading->mapToGlobal(logs.cmdCancelLoading->rect().center())
                          * logs.cmdCancelLoading->devicePixelRatioF();
        // Once xdotool has ended, the click waits in the window system for the window to take it.
        QProcess xdotool;
        xdotool.start("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        xdotool.waitForFinished(30000);
        sinceClick.start();
    });
    watch.start();
    logs.cmdRefreshLog->click();
    const qint64 taken = sinceClick.isValid() ? sinceClick.elapsed() : -1;
    screenshot("global-logs-cancelled");
    EXPECT_TRUE(repainted);
    ASSERT_GE(taken, 0) << "the refresh ended before Cancel was clicked";
    EXPECT_LT(taken, test::hangGuardMs(500));
    EXPECT_LT(logs.fgrGlobalLogs->rowCount(), 100000);
    EXPECT_FALSE(logs.txtPleaseWait->isVisible());
    EXPECT_FALSE(logs.cmdCancelLoading->isVisible());
}

// Each range choice on the screen: the settings column and the MSN list keep
// their place and size.
TEST_F(ReportsOnDesktop, SummaryRangeChoicesMoveNothing)
{
    window->show();
    frmSummary summary(window.get());
    summary.show();
    ASSERT_TRUE(framed(&summary));
    QWidget *column = summary.cmdSummaryCreate->parentWidget()->parentWidget();
    const auto place = [&](QWidget *w) { return QRect(w->mapTo(&summary, QPoint(0, 0)), w->size()); };
    const QRect columnAt = place(column);
    const QRect listAt = place(summary.lstSummaryMSN);
    const QRect createAt = place(summary.cmdSummaryCreate);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        summary.optSummary[size_t(i)]->click();
        QCoreApplication::processEvents();
        QThread::msleep(100);
        QCoreApplication::processEvents();
        screenshot(QStringLiteral("summary-range-%1").arg(i).toLatin1().constData());
        EXPECT_EQ(place(column), columnAt);
        EXPECT_EQ(place(summary.lstSummaryMSN), listAt);
        EXPECT_EQ(place(summary.cmdSummaryCreate), createAt);
        EXPECT_EQ(summary.cldSummary[0]->isVisible(), i >= 3);
        EXPECT_EQ(summary.cldSummary[1]->isVisible(), i == 3);
    }
    // Its entries are not cut.
    EXPECT_LE(summary.lstSummaryMSN->sizeHintForColumn(0), summary.lstSummaryMSN->viewport()->width());
}

} // namespace
