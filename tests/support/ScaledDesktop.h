// ScaledDesktop: a desktop test run again at 96, 120 and 144 DPI (QT_SCALE_FACTOR 1, 1.25, 1.5), and what it checks
// there: a window that fits its screen, and a page that scrolls every control into view on it.
#pragma once

#include "tests/support/FramedWindow.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QWindow>

#include <gtest/gtest.h>

namespace test {

// The scale factor this run was started with; empty in the run that starts the others.
inline QString scaleOfThisRun() { return qEnvironmentVariable("ARDENA_TEST_SCALE"); }

// Runs the test (Suite.Name) of this program again in a program of its own
// at each scale; a scale needs a new application, so a new process. The
// run that starts them needs no application of its own.
inline void runAtEveryScale(const QString &test)
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    for (const char *factor : {"1", "1.25", "1.5"}) {
        SCOPED_TRACE(factor);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(factor));
        env.insert(QStringLiteral("ARDENA_TEST_SCALE"), QString::fromLatin1(factor));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(program, {QStringLiteral("--gtest_filter=") + test});
        ASSERT_TRUE(child.waitForStarted()) << program.toStdString();
        // Each of its own waits has its guard: this one only guards against a hang of the whole run.
        ASSERT_TRUE(child.waitForFinished(int(hangGuardMs(kHangGuardMs))));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}

// Shows the window and waits until the window manager has framed it wholly on its screen's work area (a window
// whose real frame sticks out moves once that frame is known); false when it never is.
inline bool shownOnTheWorkArea(QWidget &window, int ms = kHangGuardMs)
{
    window.show();
    return waitWithEvents([&] {
        return window.windowHandle() && window.windowHandle()->isExposed()
               && framed(QString::number(window.winId())) && window.frameGeometry() != window.geometry()
               && window.screen()->availableGeometry().contains(window.frameGeometry());
    }, ms);
}

// Scrolls the whole control into view, as a user does with the scroll bars.
inline void scrollTo(QScrollArea *scroller, QWidget *control)
{
    const QPoint at = control->mapTo(scroller->widget(), QPoint(0, 0));
    const int halfWidth = control->width() / 2, halfHeight = control->height() / 2;
    scroller->ensureVisible(at.x() + halfWidth, at.y() + halfHeight, halfWidth, halfHeight);
    QCoreApplication::processEvents();
}

// The part of the control that its parents up to the window leave in view, on the screen.
inline QRect shownPart(QWidget *control)
{
    QRect shown(control->mapToGlobal(QPoint(0, 0)), control->size());
    for (QWidget *p = control->parentWidget(); p; p = p->parentWidget()) {
        shown &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
        if (p->isWindow())
            break;
    }
    return shown;
}

// The shown window, framed: it lies on its screen's work area, at 96 DPI as
// designed (a page that scrolls shows whole, without scroll bars), and each
// button, box, list and slider can be brought whole into view on the screen
// (scrolled there where the window has a page that scrolls). Gives the
// number of controls checked.
inline int expectWithinReach(QWidget *window)
{
    const QRect area = window->screen()->availableGeometry();
    // A pixel of slack: at 1.25 and 1.5 the frame's edges are rounded to whole pixels.
    EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(window->frameGeometry()))
        << "the whole window on the screen: frame " << window->frameGeometry().x() << "," << window->frameGeometry().y()
        << " " << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " in "
        << area.width() << "x" << area.height();
    auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("scrPage"));
    if (scroller && scaleOfThisRun() == QLatin1String("1")) {
        const QSize page = scroller->widget()->minimumSize(), view = scroller->viewport()->size();
        EXPECT_TRUE(view.width() >= page.width() && view.height() >= page.height())
            << "the page whole in view: " << view.width() << "x" << view.height() << " for " << page.width() << "x"
            << page.height();
        EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
    }
    int checked = 0;
    for (QWidget *c : window->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c)
                             || qobject_cast<QComboBox *>(c) || qobject_cast<QSlider *>(c);
        if (!control || !c->isVisible())
            continue;
        const bool onPage = scroller && scroller->widget()->isAncestorOf(c);
        ++checked;
        const std::string name = c->objectName().toStdString();
        if (!onPage) {
            const QRect whole(c->mapToGlobal(QPoint(0, 0)), c->size());
            EXPECT_EQ(shownPart(c), whole) << name << " whole in its window";
            EXPECT_TRUE(area.contains(whole)) << name << " on the screen";
            continue;
        }
        const QRect shownView(scroller->viewport()->mapToGlobal(QPoint(0, 0)), scroller->viewport()->size());
        EXPECT_TRUE(area.contains(shownView)) << "the page's view on the screen";
        // A pixel of slack: at 1.25 and 1.5 positions are rounded to whole pixels.
        const QRect view = shownView.adjusted(-1, -1, 1, 1);
        const bool fits = c->width() <= scroller->viewport()->width() && c->height() <= scroller->viewport()->height();
        if (fits) {
            scrollTo(scroller, c);
            const QRect whole(c->mapToGlobal(QPoint(0, 0)), c->size());
            EXPECT_TRUE(view.contains(whole)) << name << " scrolled into view: " << whole.x() << "," << whole.y() << " "
                                              << whole.width() << "x" << whole.height();
            continue;
        }
        // Larger than the view (a wide display box): each of its corners can be scrolled into view.
        for (const QPoint corner : {QPoint(0, 0), QPoint(c->width() - 1, c->height() - 1)}) {
            const QPoint at = c->mapTo(scroller->widget(), corner);
            scroller->ensureVisible(at.x(), at.y(), 0, 0);
            QCoreApplication::processEvents();
            EXPECT_TRUE(view.contains(c->mapToGlobal(corner))) << name << " corner " << corner.x() << "," << corner.y()
                                                                << " scrolled into view";
        }
    }
    return checked;
}

// As expectWithinReach, for a window that must have a page that scrolls.
inline int expectEveryControlWithinReach(QWidget *window)
{
    EXPECT_NE(window->findChild<QScrollArea *>(QStringLiteral("scrPage")), nullptr) << "a page that scrolls";
    auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("scrPage"));
    if (scroller && scaleOfThisRun() == QLatin1String("1") && !window->inherits("QMainWindow")) {
        EXPECT_EQ(window->size(), scroller->widget()->minimumSize()) << "the window as designed";
    }
    return expectWithinReach(window);
}

// Whether the control, scrolled into view, lies on the screen's work area.
inline bool reachable(QWidget *window, QWidget *control)
{
    if (auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("scrPage")))
        scrollTo(scroller, control);
    return window->screen()->availableGeometry().contains(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
}

} // namespace test
