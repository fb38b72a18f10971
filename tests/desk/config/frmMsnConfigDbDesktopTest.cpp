// The MSN configuration on a real desktop (Xvfb with openbox): every caption shows whole, every control within reach.
#include "tests/desk/config/MsnConfigFixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QThread>
#include <QWindow>

namespace {

class MsnConfigOnDesktop : public MsnConfigWindow {};

// The part of the widget that its ancestors up to the window leave visible.
QRect visibleInWindow(const QWidget *w)
{
    QRect visible(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && !w->isWindow(); p = p->parentWidget()) {
        visible &= QRect(p->mapTo(w->window(), QPoint(0, 0)), p->size());
        if (p->isWindow())
            break;
    }
    return visible;
}

// Shows the window and waits until the manager has framed it.
void showFramed(frmMsnConfig &w)
{
    w.show();
    QDeadlineTimer deadline(30000);
    while (!(w.windowHandle() && w.windowHandle()->isExposed() && w.frameGeometry() != w.geometry())) {
        ASSERT_FALSE(deadline.hasExpired()) << "the window was never framed";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

// Scrolls the whole control into view, as a user does with the scroll bars.
void scrollTo(QScrollArea *scroller, QWidget *control)
{
    const QPoint at = control->mapTo(scroller->widget(), QPoint(0, 0));
    const int halfWidth = control->width() / 2, halfHeight = control->height() / 2;
    scroller->ensureVisible(at.x() + halfWidth, at.y() + halfHeight, halfWidth, halfHeight);
    QCoreApplication::processEvents();
}

TEST_F(MsnConfigOnDesktop, EveryCaptionShowsWhole)
{
    window->show();
    frmMsnConfig &w = open();
    showFramed(w);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("msn-configuration.png"));

    int checked = 0;
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (!c->isVisible())
            continue;
        QString caption;
        int needed = 0;
        if (auto *button = qobject_cast<QPushButton *>(c)) {
            // The style gives push buttons a minimum width the text does not need.
            caption = button->text();
            needed = button->fontMetrics().horizontalAdvance(caption) + 4;
        } else if (auto *box = qobject_cast<QAbstractButton *>(c)) {
            caption = box->text();
            needed = box->sizeHint().width();
        } else if (auto *label = qobject_cast<QLabel *>(c); label && !label->wordWrap()) {
            caption = label->text();
            needed = label->sizeHint().width();
        } else if (auto *frame = qobject_cast<QGroupBox *>(c)) {
            caption = frame->title();
            needed = frame->fontMetrics().horizontalAdvance(caption);
        }
        if (caption.isEmpty())
            continue;
        ++checked;
        const std::string name = (c->objectName() + QStringLiteral(" \"") + caption + '"').toStdString();
        EXPECT_GE(c->width(), needed) << name;
        // Not cut by its column or the window either.
        EXPECT_GE(visibleInWindow(c).width(), std::min(c->width(), needed))
            << name << " at " << c->mapTo(&w, QPoint(0, 0)).x() << "+" << c->width() << " in " << w.width();
    }
    EXPECT_GT(checked, 20);
}

// At 120 and 144 DPI (scale 1.25 and 1.5) on a 1280x800 screen the window
// is larger than the screen: it fits on it, and scrolling brings every
// control into view on the screen. At 96 DPI nothing scrolls. Each scale
// runs in a test program of its own, started with QT_SCALE_FACTOR.
TEST_F(MsnConfigOnDesktop, EveryControlWithinReachAtEveryScale)
{
    const QString scale = qEnvironmentVariable("ARDENA_TEST_SCALE");
    if (scale.isEmpty()) {
        for (const char *factor : {"1", "1.25", "1.5"}) {
            SCOPED_TRACE(factor);
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_SCALE_FACTOR", factor);
            env.insert("ARDENA_TEST_SCALE", factor);
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=MsnConfigOnDesktop.EveryControlWithinReachAtEveryScale"});
            ASSERT_TRUE(child.waitForFinished(180000));
            const QString output = QString::fromLocal8Bit(child.readAll());
            EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
            EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        }
        return;
    }
    window->show();
    frmMsnConfig &w = open();
    showFramed(w);
    const QRect area = w.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(w.frameGeometry())) << "the whole window on the screen";
    auto *scroller = w.findChild<QScrollArea *>("scrConfig");
    ASSERT_NE(scroller, nullptr);
    if (scale == "1") {
        EXPECT_EQ(w.size(), scroller->widget()->minimumSize()) << "the window as designed";
        EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
    }
    int checked = 0;
    for (QWidget *c : w.findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c)
                             || qobject_cast<QComboBox *>(c) || qobject_cast<QSlider *>(c);
        if (!control || !c->isVisible() || c->window() != &w || !scroller->widget()->isAncestorOf(c))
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
    EXPECT_GT(checked, 20);
    for (QPushButton *save : w.cmdConfigSave) {
        scrollTo(scroller, save);
        EXPECT_TRUE(area.contains(QRect(save->mapToGlobal(QPoint(0, 0)), save->size())));
    }
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save("msn-configuration-scale-" + scale + ".png");
}

} // namespace
