// GetMonitorWorkArea on two monitors with a dock that was there before the program started.
// The test splits the screen into the monitors Left and Right (640 x 800 each), puts a dock
// on one edge, and runs itself as the program (--print-work-areas), which prints the work
// area of each monitor as it finds them at its start.
#include "telephony/util/ESysUtil.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>

#include "tests/support/TimeBounds.h"
#include "tests/telephony/util/gui/DesktopFixtures.h"

namespace {

std::string text(const ERect &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The program's side: a point on each monitor.
int printWorkAreas(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ERect left, right;
    ESysUtil::GetMonitorWorkArea(100, 100, &left);
    ESysUtil::GetMonitorWorkArea(900, 100, &right);
    std::printf("%d %s %s\n", int(QGuiApplication::screens().size()), text(left).c_str(), text(right).c_str());
    return 0;
}

std::string runProgram()
{
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return {};
    FILE *program = popen((std::string("'") + self + "' --print-work-areas").c_str(), "r");
    if (!program)
        return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, program) != nullptr;
    pclose(program);
    std::string out = read ? line : "";
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

struct DockRow {
    const char *name;
    desktop::Dock::Edge edge;
    int thickness, first, last;
    const char *expected; // the screens, then the work areas of Left and Right
    int otherThickness = 0; // a second dock along the bottom of Right
};

void PrintTo(const DockRow &row, std::ostream *out) { *out << row.name; }

class WorkAreaWithDock : public testing::TestWithParam<DockRow> {};

TEST_P(WorkAreaWithDock, EachMonitorLosesOnlyTheStripOnIt)
{
    const DockRow &row = GetParam();
    desktop::Dock dock(row.edge, row.thickness, row.first, row.last);
    std::optional<desktop::Dock> other;
    if (row.otherThickness)
        other.emplace(desktop::Dock::Bottom, row.otherThickness, 640, 1279);
    const auto managed = [&] { return dock.managed() && (!other || other->managed()); };
    QElapsedTimer clock;
    clock.start();
    while (!managed() && clock.elapsed() < test::kHangGuardMs)
        QThread::msleep(20);
    ASSERT_TRUE(managed()) << "the window manager did not take the docks";
    EXPECT_EQ(runProgram(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, WorkAreaWithDock,
    testing::Values(DockRow{"right_edge_of_right", desktop::Dock::Right, 48, 0, 799, "2 0,0,640,800 640,0,1232,800"},
                    DockRow{"left_edge_of_left", desktop::Dock::Left, 48, 0, 799, "2 48,0,640,800 640,0,1280,800"},
                    DockRow{"top_edge_of_left", desktop::Dock::Top, 30, 0, 639, "2 0,30,640,800 640,0,1280,800"},
                    DockRow{"top_edge_of_right", desktop::Dock::Top, 30, 640, 1279, "2 0,0,640,800 640,30,1280,800"},
                    DockRow{"bottom_edge_of_left", desktop::Dock::Bottom, 40, 0, 639,
                            "2 0,0,640,760 640,0,1280,800"},
                    // On the inner edge the strut spans Right too: Right keeps its own dock.
                    DockRow{"inner_edge_of_left", desktop::Dock::Right, 688, 0, 799,
                            "2 0,0,592,800 640,0,1280,760", 40}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--print-work-areas") == 0)
        return printWorkAreas(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    desktop::TwoMonitors monitors;
    return RUN_ALL_TESTS();
}
