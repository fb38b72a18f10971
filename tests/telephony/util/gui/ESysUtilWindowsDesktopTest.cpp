// ESysUtil's window and monitor operations on a desktop with a window manager. The one
// virtual screen (1280 x 800) is split into two monitors, Left (primary) and Right,
// for the whole program, and put back as found at its end.
#include "telephony/util/ESysUtil.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/support/TimeBounds.h"
#include "tests/telephony/util/gui/DesktopFixtures.h"

namespace {

// Waits for the condition while the program handles its events; false once it looks hung.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > test::kHangGuardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString text(const ERect &r) { return QString("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom); }

// A shown, framed window of our own.
struct ShownWindow {
    explicit ShownWindow(QRect geometry)
    {
        w.setGeometry(geometry);
        w.show();
        EXPECT_TRUE(waitFor([&] { return w.isExposed() && w.frameMargins().top() > 0; }));
    }
    EWindow id() const { return EWindow(w.winId()); }
    QWindow w;
};

TEST(Windows, CentreOverAnotherWindowAndOnThePrimaryScreen)
{
    ShownWindow parent(QRect(60, 80, 500, 400));
    ShownWindow child(QRect(700, 500, 200, 120));
    ESysUtil::CenterWindowOver(parent.id(), child.id());
    const QPoint centre = parent.w.frameGeometry().center();
    EXPECT_TRUE(waitFor([&] { return (child.w.frameGeometry().center() - centre).manhattanLength() <= 2; }))
        << child.w.frameGeometry().x() << "," << child.w.frameGeometry().y();
    EXPECT_EQ(child.w.size(), QSize(200, 120)); // moved, not resized
    ESysUtil::CenterWindowOver(0, child.id()); // nothing to centre over

    // The primary screen is the left monitor: its centre is (320, 400).
    EXPECT_EQ(ESysUtil::CenterWindowOnScreen(child.id()), 1);
    EXPECT_TRUE(waitFor([&] { return (child.w.frameGeometry().center() - QPoint(320, 400)).manhattanLength() <= 2; }))
        << child.w.frameGeometry().x() << "," << child.w.frameGeometry().y();
}

TEST(Windows, APointIsOverAWindowStrictlyInsideItsFrame)
{
    ShownWindow a(QRect(40, 40, 200, 150));
    ShownWindow b(QRect(400, 300, 300, 200));
    const QRect frame = b.w.frameGeometry();
    // Points given in a's client coordinates.
    auto over = [&](QPoint onScreen) {
        const QPoint p = a.w.mapFromGlobal(onScreen);
        return ESysUtil::IsPointOverWindow(a.id(), b.id(), p.x(), p.y());
    };
    EXPECT_TRUE(over(frame.center()));
    EXPECT_TRUE(over(frame.topLeft() + QPoint(1, 1)));
    EXPECT_FALSE(over(frame.topLeft()));                          // on the edge
    EXPECT_FALSE(over(QPoint(frame.right() + 1, frame.center().y()))); // just right of it
    EXPECT_FALSE(over(QPoint(10, 10)));
}

TEST(Monitors, RectanglesOfTheMonitorNearestThePoint)
{
    struct Case {
        QPoint point;
        QString monitor;
    };
    const Case cases[] = {{{100, 100}, "0,0,640,800"},   {{900, 700}, "640,0,1280,800"},
                          {{640, 0}, "640,0,1280,800"},  {{639, 799}, "0,0,640,800"},
                          {{-300, 400}, "0,0,640,800"},  {{5000, -20}, "640,0,1280,800"}};
    auto workArea = [](QPoint p) {
        ERect r;
        EXPECT_EQ(ESysUtil::GetMonitorWorkArea(p.x(), p.y(), &r), 1);
        return text(r);
    };
    for (const Case &c : cases) {
        ERect r;
        EXPECT_EQ(ESysUtil::GetMonitorRect(c.point.x(), c.point.y(), &r), 1);
        EXPECT_EQ(text(r), c.monitor) << c.point.x() << "," << c.point.y();
        // No panel reserves room yet: the work area is the whole monitor.
        EXPECT_EQ(workArea(c.point), c.monitor);
    }
    ERect all;
    EXPECT_EQ(ESysUtil::GetVirtualScreenRect(&all), 1);
    EXPECT_EQ(text(all), "0,0,1280,800");

    {
        // A panel along the bottom of the screen, 40 pixels high, leaves the rest as work area.
        desktop::Dock panel(desktop::Dock::Bottom, 40, 0, 1279);
        EXPECT_TRUE(waitFor([&] { return workArea({100, 100}) == "0,0,640,760"; })) << qPrintable(workArea({100, 100}));
        EXPECT_EQ(workArea({900, 100}), "640,0,1280,760");
        ERect r;
        ESysUtil::GetMonitorRect(100, 100, &r);
        EXPECT_EQ(text(r), "0,0,640,800");
    }
    EXPECT_TRUE(waitFor([&] { return workArea({100, 100}) == "0,0,640,800"; }));
    {
        // One along the bottom of the left monitor only is no panel of the right one.
        desktop::Dock panel(desktop::Dock::Bottom, 40, 0, 639);
        EXPECT_TRUE(waitFor([&] { return workArea({100, 100}) == "0,0,640,760"; })) << qPrintable(workArea({100, 100}));
        EXPECT_EQ(workArea({900, 100}), "640,0,1280,800");
    }
    EXPECT_TRUE(waitFor([&] { return workArea({100, 100}) == "0,0,640,800"; }));
}

TEST(Monitors, FitRectToScreenKeepsTheSizeInsideTheVirtualScreen)
{
    // The primary screen is 640 x 800, the virtual screen 1280 x 800.
    struct Case {
        const char *name;
        ERect in;
        const char *out;
    };
    const Case cases[] = {
        {"inside-unchanged", {100, 100, 300, 200}, "100,100,300,200"},
        {"left-of-screen", {-50, 10, 150, 110}, "0,10,200,110"},
        {"beyond-right", {1200, 10, 1400, 110}, "1080,10,1280,110"},
        {"left-beyond-right", {1500, 10, 1600, 110}, "1180,10,1280,110"},
        {"above-screen", {10, -30, 110, 70}, "10,0,110,100"},
        {"below-bottom", {10, 750, 110, 850}, "10,700,110,800"},
        {"wider-than-primary", {100, 10, 900, 110}, "0,10,640,110"},
        {"taller-than-primary", {10, 0, 110, 900}, "10,0,110,800"},
    };
    for (const Case &c : cases) {
        ERect r = c.in;
        ESysUtil::FitRectToScreen(&r);
        EXPECT_EQ(text(r), c.out) << c.name;
    }
}

TEST(Windows, ActivateExistingWindowRestoresAnotherProgramsMinimisedWindow)
{
    const QString title = "Ardena activation test";
    // Another program's window that reaches beyond the screen's lower right corner.
    QProcess other;
    other.start("xmessage", {"-title", title, "-geometry", "300x150+1100+700", "hello"});
    ASSERT_TRUE(other.waitForStarted(test::kHangGuardMs));
    QString id;
    ASSERT_TRUE(waitFor([&] {
        id = run("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}).section('\n', 0, 0);
        return !id.isEmpty();
    }));
    run("xdotool", {"windowminimize", id});
    auto state = [&] { return run("xprop", {"-id", id, "WM_STATE", "_NET_WM_STATE"}); };
    ASSERT_TRUE(waitFor([&] { return state().contains("Iconic"); })) << qPrintable(state());

    EXPECT_EQ(ESysUtil::ActivateExistingWindow(nullptr, "no such window"), 1);
    EXPECT_EQ(ESysUtil::ActivateExistingWindow("XMESSAGE", qPrintable(title.toUpper())), 0);

    EXPECT_TRUE(waitFor([&] { return state().contains("Normal") && !state().contains("HIDDEN"); }))
        << qPrintable(state());
    EXPECT_TRUE(waitFor([&] { return run("xdotool", {"getactivewindow"}) == id; }));
    // Its frame lies inside the screen now.
    auto frame = [&] {
        const QStringList info = run("xwininfo", {"-id", id}).split('\n');
        auto value = [&](const QString &key) { return info.filter(key).value(0).section(':', 1).trimmed().toInt(); };
        const QStringList extents = run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}).section('=', 1).split(',');
        const int left = extents.value(0).toInt(), right = extents.value(1).toInt(), top = extents.value(2).toInt(),
                  bottom = extents.value(3).toInt();
        const int x = value("Absolute upper-left X"), y = value("Absolute upper-left Y");
        return QRect(QPoint(x - left, y - top),
                     QPoint(x + value("Width") + right - 1, y + value("Height") + bottom - 1));
    };
    EXPECT_TRUE(waitFor([&] { return QRect(0, 0, 1280, 800).contains(frame()); }))
        << frame().x() << "," << frame().y() << " " << frame().width() << "x" << frame().height();
    other.kill();
    other.waitForFinished(30000);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    desktop::TwoMonitors monitors; // before Qt reads the screens
    QGuiApplication app(argc, argv);
    if (QGuiApplication::screens().size() != 2) {
        ADD_FAILURE() << "the screen was not split into two monitors";
        return 1;
    }
    return RUN_ALL_TESTS();
}
