// The call window on a desktop with a window manager: it opens where the settings file says, frame
// included, and closing it through the close box writes back the very same place.
#include "common/IniFile.h"
#include "tests/desk/core/DeskFixture.h"
#include "tests/support/FramedWindow.h"

#include <QProcess>

#include <optional>

class DeskPlace : public DeskDbTest {
protected:
    std::string iniValue(const char *key) const
    {
        return ReadIniValue(appData.iniPath(), "ardena", key, QString()).toStdString();
    }

    // Starts the desk, reads where its call window's frame shows, and closes it through the close box.
    std::optional<QPoint> openAndClose(const QStringList &arguments)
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
        if (!desk.waitForStarted(30000))
            return std::nullopt;
        QString window;
        std::optional<QPoint> frame;
        const bool shown = eventually([&] {
            window = test::windowOf(desk.processId(), QStringLiteral("^Ardena II - Message Center$"));
            return !window.isEmpty() && (frame = test::frameTopLeft(window)).has_value();
        }, 60000);
        EXPECT_TRUE(shown) << "no framed call window";
        if (shown) {
            EXPECT_EQ(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window}), 0);
        }
        EXPECT_TRUE(desk.waitForFinished(60000)) << "the close box did not end the desk";
        EXPECT_EQ(desk.exitCode(), 0);
        return frame;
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
        EXPECT_EQ(openAndClose(arguments), QPoint(80, 100));
        EXPECT_EQ(iniValue("PosX"), "1500");
        EXPECT_EQ(iniValue("PosY"), "1200");
        if (HasFailure())
            return;
    }
}

// A stored place where the title bar could not be taken hold of (off the screen, or less than 50 pixels of it
// on it) opens the window at the keys' defaults, Top 1980 and Left 0 twips, and the close writes that back; a
// place inside the screen is kept.
TEST_F(DeskPlace, UnreachablePlacesGiveWayToTheDefault)
{
    const struct {
        const char *name;
        const char *posX, *posY;
        QPoint shown;
    } rows[] = {
        {"left_int_max", "1500", "2147483647", QPoint(0, 132)},
        {"top_minus_999999", "-999999", "1200", QPoint(0, 132)},
        {"title_bar_30_px_on_the_right", "1500", "18750", QPoint(0, 132)},
        {"inside", "1500", "1200", QPoint(80, 100)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        writeIni({{"SQLServer", test::TestDatabase::host()}, {"PosX", QLatin1String(row.posX)},
                  {"PosY", QLatin1String(row.posY)}});
        EXPECT_EQ(openAndClose({}), row.shown);
        EXPECT_EQ(iniValue("PosX"), std::to_string(row.shown.y() * 15));
        EXPECT_EQ(iniValue("PosY"), std::to_string(row.shown.x() * 15));
    }
}

INSTANTIATE_TEST_SUITE_P(Desk, WindowPosition,
                         ::testing::Values("", "/inc 0301234501 0308888", "/forcecon 0301234501"),
                         [](const auto &info) {
                             const QString words = QString::fromLatin1(info.param);
                             return words.isEmpty() ? std::string("Manual")
                                                    : words.section(QLatin1Char(' '), 0, 0).mid(1).toStdString();
                         });
