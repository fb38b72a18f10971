// The MSN configuration on a real desktop (Xvfb with openbox): every caption shows whole, every control within reach.
#include "tests/desk/config/MsnConfigFixture.h"
#include "tests/support/ScaledDesktop.h"
#include "tests/support/TimeBounds.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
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
    QDeadlineTimer deadline(test::kHangGuardMs);
    while (!(w.windowHandle() && w.windowHandle()->isExposed() && w.frameGeometry() != w.geometry())) {
        ASSERT_FALSE(deadline.hasExpired()) << "the window was never framed";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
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
    const QString scale = test::scaleOfThisRun();
    if (scale.isEmpty())
        return test::runAtEveryScale("MsnConfigOnDesktop.EveryControlWithinReachAtEveryScale");
    window->show();
    frmMsnConfig &w = open();
    showFramed(w);
    EXPECT_GT(test::expectEveryControlWithinReach(&w), 20);
    for (QPushButton *save : w.cmdConfigSave)
        EXPECT_TRUE(test::reachable(&w, save)) << "Save";
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save("msn-configuration-scale-" + scale + ".png");
}

} // namespace
