// The call window on a desktop with a window manager: it opens where the settings file says, frame
// included, and closing it through the close box writes back the very same place.
#include "common/IniFile.h"
#include "tests/desk/core/DeskFixture.h"
#include "tests/support/FramedWindow.h"

#include <QProcess>

#include <functional>
#include <optional>

class DeskPlace : public DeskDbTest {
protected:
    std::string iniValue(const char *key) const
    {
        return ReadIniValue(appData.iniPath(), "ardena", key, QString()).toStdString();
    }

    // Starts the desk, waits until its call window's frame shows where expected (given the frame's size), and
    // closes it through the close box. Gives where the frame showed last.
    std::optional<QPoint> openAndClose(const QStringList &arguments,
                                       const std::function<QPoint(QSize frame)> &expected)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("APPDATA"), appData.path());
        // The close box asks before it closes; the answer is Yes.
        env.insert(QStringLiteral("ARDENA_MESSAGEBOX_LOG"), appData.path() + QStringLiteral("/boxes.txt"));
        env.insert(QStringLiteral("ARDENA_MESSAGEBOX_ANSWER"), QStringLiteral("yes"));
        QProcess desk;
        desk.setProcessEnvironment(env);
        desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        desk.start(qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/ardena"), arguments);
        if (!desk.waitForStarted(test::kHangGuardMs))
            return std::nullopt;
        QString window;
        std::optional<test::Framed> frame;
        // Once framed, the window may still move to where its real frame fits.
        const bool placed = eventually([&] {
            window = test::windowOf(desk.processId(), QStringLiteral("^Ardena II - Message Center$"));
            frame = window.isEmpty() ? std::nullopt : test::framed(window);
            if (!frame)
                return false;
            const QSize size = frame->client.size().grownBy(QMargins(frame->left, frame->top, frame->right, frame->bottom));
            return frame->frameTopLeft() == expected(size);
        });
        EXPECT_TRUE(placed) << "no framed call window where expected";
        if (!window.isEmpty()) {
            EXPECT_EQ(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window}), 0);
        }
        EXPECT_TRUE(desk.waitForFinished(test::kHangGuardMs)) << "the close box did not end the desk";
        EXPECT_EQ(desk.exitCode(), 0);
        return frame ? std::optional<QPoint>(frame->frameTopLeft()) : std::nullopt;
    }
};

class WindowPosition : public DeskPlace, public ::testing::WithParamInterface<const char *> {};

// Ten calls in a row, each closed through the close box: the window stays put, frame and all.
TEST_P(WindowPosition, StaysPutOverTenOpenCloseCycles)
{
    // Top 100 px, left 80 px: both edges away from the screen's, so a drift of either shows.
    writeIni({{"SQLServer", test::TestDatabase::host()}, {"PosX", QStringLiteral("1500")}, {"PosY", QStringLiteral("1200")}});
    const QStringList arguments = QString::fromLatin1(GetParam()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int cycle = 1; cycle <= 10; ++cycle) {
        SCOPED_TRACE(cycle);
        EXPECT_EQ(openAndClose(arguments, [](QSize) { return QPoint(80, 100); }), QPoint(80, 100));
        EXPECT_EQ(iniValue("PosX"), "1500");
        EXPECT_EQ(iniValue("PosY"), "1200");
        if (HasFailure())
            return;
    }
}

// A stored place where the window would stick out of the work area (1280 x 752 above the panel), however far,
// moves just enough to bring the whole window on it, and the close writes back the place shown; a place inside
// is kept.
TEST_F(DeskPlace, PlacesOffTheWorkAreaMoveJustEnough)
{
    constexpr int right = -1, bottom = -1; // the frame's right or bottom edge on the work area's
    const struct {
        const char *name;
        const char *posX, *posY;
        int x, y;
    } rows[] = {
        {"left_int_max", "1500", "2147483647", right, 100},
        {"top_int_max", "2147483647", "1200", 80, bottom},
        {"top_minus_999999", "-999999", "1200", 80, 0},
        {"left_minus_999999", "1500", "-999999", 0, 100},
        {"title_bar_30_px_on_the_right", "1500", "18750", right, 100},
        {"bottom_in_the_panel", "3000", "1200", 80, bottom},
        {"inside", "1500", "1200", 80, 100},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        writeIni({{"SQLServer", test::TestDatabase::host()}, {"PosX", QLatin1String(row.posX)},
                  {"PosY", QLatin1String(row.posY)}});
        const std::optional<QPoint> shown = openAndClose({}, [&row](QSize frame) {
            return QPoint(row.x == right ? 1280 - frame.width() : row.x, row.y == bottom ? 752 - frame.height() : row.y);
        });
        ASSERT_TRUE(shown);
        EXPECT_EQ(iniValue("PosX"), std::to_string(shown->y() * 15));
        EXPECT_EQ(iniValue("PosY"), std::to_string(shown->x() * 15));
    }
}

INSTANTIATE_TEST_SUITE_P(Desk, WindowPosition,
                         ::testing::Values("", "/inc 0301234501 0308888", "/forcecon 0301234501"),
                         [](const auto &info) {
                             const QString words = QString::fromLatin1(info.param);
                             return words.isEmpty() ? std::string("Manual")
                                                    : words.section(QLatin1Char(' '), 0, 0).mid(1).toStdString();
                         });
