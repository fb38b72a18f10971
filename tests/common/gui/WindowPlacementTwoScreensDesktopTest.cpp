// Two screens side by side with a panel along their bottom, as a desktop of two monitors: Qt gives each screen
// whole there, and a window kept on the work area must still not lie under the panel.
#include "common/gui/WindowPlacement.h"
#include "tests/support/FramedWindow.h"
#include "tests/support/ScaledDesktop.h"
#include "tests/support/TimeBounds.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A desktop of its own, 2560x800 shown as two screens of 1280x800, with the fixture's panel of 48 pixels.
class TwoScreenDesktop {
public:
    TwoScreenDesktop()
        : display_(QString::number(qEnvironmentVariable("DISPLAY").mid(1).toInt() + 200)),
          state_(qEnvironmentVariable("ARDENA_TEST_STATE_DIR") + QStringLiteral("/desktop-two-screens")),
          script_(qEnvironmentVariable("ARDENA_SOURCE_DIR") + QStringLiteral("/tests/fixtures/desktop/desktop.sh"))
    {
        started_ = QProcess::execute(QStringLiteral("bash"), {script_, QStringLiteral("start"), state_, display_,
                                                             QStringLiteral("2560x800")}) == 0;
        for (const QString &monitor : {QStringLiteral("left 1280/338x800/211+0+0 screen"),
                                       QStringLiteral("right 1280/338x800/211+1280+0 none")})
            started_ = started_ && QProcess::execute(QStringLiteral("xrandr"), QStringList{QStringLiteral("-display"),
                                                     QLatin1Char(':') + display_, QStringLiteral("--setmonitor")}
                                                         + monitor.split(QLatin1Char(' '))) == 0;
    }
    ~TwoScreenDesktop() { QProcess::execute(QStringLiteral("bash"), {script_, QStringLiteral("stop"), state_}); }
    bool started() const { return started_; }
    QString display() const { return QLatin1Char(':') + display_; }

private:
    QString display_, state_, script_;
    bool started_ = false;
};

// A point of Qt's on the screen in the server's pixels: Qt keeps a screen's top-left corner and scales the rest.
QPoint native(const QScreen *screen, QPoint at)
{
    const QPoint origin = screen->geometry().topLeft();
    const qreal ratio = screen->devicePixelRatio();
    return origin + QPoint(int(std::lround((at.x() - origin.x()) * ratio)), int(std::lround((at.y() - origin.y()) * ratio)));
}

// Each scale runs in a test program of its own, started with QT_SCALE_FACTOR, on the two screens' display.
TEST(WindowPlacementTwoScreens, AWindowOnEitherScreenStaysAboveThePanel)
{
    if (test::scaleOfThisRun().isEmpty()) {
        const TwoScreenDesktop desktop;
        ASSERT_TRUE(desktop.started());
        qputenv("DISPLAY", desktop.display().toLocal8Bit());
        return test::runAtEveryScale("WindowPlacementTwoScreens.AWindowOnEitherScreenStaysAboveThePanel");
    }
    int argc = 1;
    char name[] = "WindowPlacementTwoScreens";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    for (QScreen *screen : QGuiApplication::screens()) {
        // In the server's pixels: the screen above the panel.
        const QRect workArea(native(screen, screen->geometry().topLeft()), QSize(1280, 752));
        const struct {
            const char *name;
            bool large; // wants more room than the screen has: gets a size within it
            QPoint at;  // where its frame is asked for
        } rows[] = {
            {"below-the-bottom", false, screen->geometry().bottomRight() - QPoint(500, 100)},
            {"larger-than-the-screen", true, screen->geometry().topLeft()},
        };
        for (const auto &row : rows) {
            SCOPED_TRACE(screen->name().toStdString() + " " + row.name);
            QWidget window;
            window.setWindowTitle(QStringLiteral("placed"));
            window.setScreen(screen);
            window.resize(row.large ? SizeWithinScreen(&window, QSize(5000, 5000), 0) : QSize(400, 300));
            PlaceOnScreen(&window, row.at);
            window.show();
            // Until the manager has framed it and it stands where Qt last moved it (once more when its real
            // frame became known).
            std::optional<test::Framed> shown;
            ASSERT_TRUE(test::waitWithEvents([&] {
                if (!window.windowHandle() || !window.windowHandle()->isExposed())
                    return false;
                shown = test::framed(QString::number(window.winId()));
                const QPoint wanted = native(screen, window.geometry().topLeft());
                return shown && window.frameGeometry() != window.geometry()
                       && (shown->client.topLeft() - wanted).manhattanLength() <= 2;
            })) << "client " << (shown ? shown->client.x() : -1) << "," << (shown ? shown->client.y() : -1) << " Qt "
                << window.geometry().x() << "," << window.geometry().y();
            const QRect frame = shown->client.adjusted(-shown->left, -shown->top, shown->right, shown->bottom);
            EXPECT_TRUE(workArea.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                                  << "x" << frame.height() << " beside the panel";
        }
    }
}

} // namespace
