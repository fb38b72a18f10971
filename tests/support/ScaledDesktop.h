// ScaledDesktop: a desktop test run again at 96, 120 and 144 DPI (QT_SCALE_FACTOR 1, 1.25, 1.5), and what it checks
// there: a window that fits its screen, and a page that scrolls every control into view on it.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

namespace test {

// The scale factor this run was started with; empty in the run that starts the others.
inline QString scaleOfThisRun() { return qEnvironmentVariable("ARDENA_TEST_SCALE"); }

// Runs the test (Suite.Name) of this program again in a program of its own
// at each scale; a scale needs a new application, so a new process.
inline void runAtEveryScale(const QString &test)
{
    for (const char *factor : {"1", "1.25", "1.5"}) {
        SCOPED_TRACE(factor);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(factor));
        env.insert(QStringLiteral("ARDENA_TEST_SCALE"), QString::fromLatin1(factor));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
        ASSERT_TRUE(child.waitForFinished(180000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}

// Scrolls the whole control into view, as a user does with the scroll bars.
inline void scrollTo(QScrollArea *scroller, QWidget *control)
{
    const QPoint at = control->mapTo(scroller->widget(), QPoint(0, 0));
    const int halfWidth = control->width() / 2, halfHeight = control->height() / 2;
    scroller->ensureVisible(at.x() + halfWidth, at.y() + halfHeight, halfWidth, halfHeight);
    QCoreApplication::processEvents();
}

// The shown window, framed: it lies on its screen's work area, at 96 DPI as
// designed without scroll bars, and each button, box, list and slider on its
// scrolling page can be scrolled whole into view on the screen. Gives the
// number of controls checked.
inline int expectEveryControlWithinReach(QWidget *window)
{
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry())) << "the whole window on the screen";
    auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("scrPage"));
    EXPECT_NE(scroller, nullptr) << "a page that scrolls";
    if (!scroller)
        return 0;
    if (scaleOfThisRun() == QLatin1String("1")) {
        EXPECT_EQ(window->size(), scroller->widget()->minimumSize()) << "the window as designed";
        EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
    }
    int checked = 0;
    for (QWidget *c : window->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c)
                             || qobject_cast<QComboBox *>(c) || qobject_cast<QSlider *>(c);
        if (!control || !c->isVisible() || !scroller->widget()->isAncestorOf(c))
            continue;
        ++checked;
        scrollTo(scroller, c);
        const QRect shown(c->mapToGlobal(QPoint(0, 0)), c->size());
        // A pixel of slack: at 1.25 and 1.5 positions are rounded to whole pixels.
        const QRect view = QRect(scroller->viewport()->mapToGlobal(QPoint(0, 0)), scroller->viewport()->size())
                               .adjusted(-1, -1, 1, 1);
        const std::string name = c->objectName().toStdString();
        EXPECT_TRUE(view.contains(shown)) << name << " scrolled into view";
        EXPECT_TRUE(area.contains(shown)) << name << " on the screen";
    }
    return checked;
}

// Whether the control, scrolled into view, lies on the screen's work area.
inline bool reachable(QWidget *window, QWidget *control)
{
    if (auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("scrPage")))
        scrollTo(scroller, control);
    return window->screen()->availableGeometry().contains(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
}

} // namespace test
