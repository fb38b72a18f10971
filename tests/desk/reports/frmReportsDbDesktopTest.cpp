// The report windows on a real desktop (Xvfb with openbox): the log filter strip and the summary on screen.
#include "desk/reports/frmGlobalLogs.h"
#include "desk/reports/frmSummary.h"
#include "tests/desk/core/CallWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QThread>
#include <QWindow>

#include <functional>

namespace {

class ReportsOnDesktop : public CallWindowTest {
protected:
    // Lets the window manager work until the condition holds; a loaded
    // machine gets thirty seconds.
    static bool waitFor(const std::function<bool()> &condition)
    {
        QDeadlineTimer deadline(30000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        return true;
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

} // namespace
