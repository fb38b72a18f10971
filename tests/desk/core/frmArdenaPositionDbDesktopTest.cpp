// The call window on a desktop with a window manager: it opens where the settings file says, frame
// included, and closing it through the close box writes back the very same place.
#include "common/IniFile.h"
#include "tests/desk/core/DeskFixture.h"
#include "tests/support/FramedWindow.h"

#include <QProcess>

class WindowPosition : public DeskDbTest, public ::testing::WithParamInterface<const char *> {
protected:
    std::string iniValue(const char *key) const
    {
        return ReadIniValue(appData.iniPath(), "ardena", key, QString()).toStdString();
    }
};

// Ten calls in a row, each closed through the close box: the window stays put, frame and all.
TEST_P(WindowPosition, StaysPutOverTenOpenCloseCycles)
{
    // Top 100 px, left 80 px: both edges away from the screen's, so a drift of either shows.
    writeIni({{"SQLServer", test::TestDatabase::host()}, {"PosX", QStringLiteral("1500")}, {"PosY", QStringLiteral("1200")}});
    const QStringList arguments = QString::fromLatin1(GetParam()).split(QLatin1Char(' '), Qt::SkipEmptyParts);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("APPDATA"), appData.path());
    // The close box asks before it closes; the answer is Yes.
    env.insert(QStringLiteral("ARDENA_MESSAGEBOX_LOG"), appData.path() + QStringLiteral("/boxes.txt"));
    env.insert(QStringLiteral("ARDENA_MESSAGEBOX_ANSWER"), QStringLiteral("yes"));

    for (int cycle = 1; cycle <= 10; ++cycle) {
        SCOPED_TRACE(cycle);
        QProcess desk;
        desk.setProcessEnvironment(env);
        desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        desk.start(qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/ardena"), arguments);
        ASSERT_TRUE(desk.waitForStarted(30000));

        QString window;
        ASSERT_TRUE(eventually([&] {
            window = test::windowOf(desk.processId(), QStringLiteral("^Ardena II - Message Center$"));
            return !window.isEmpty();
        }, 60000)) << "no call window";
        std::optional<QPoint> frame;
        ASSERT_TRUE(eventually([&] { return (frame = test::frameTopLeft(window)).has_value(); }, 60000)) << "never framed";
        EXPECT_EQ(frame->x(), 80);
        EXPECT_EQ(frame->y(), 100);

        ASSERT_EQ(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window}), 0);
        ASSERT_TRUE(desk.waitForFinished(60000)) << "the close box did not end the desk";
        EXPECT_EQ(desk.exitCode(), 0);
        EXPECT_EQ(iniValue("PosX"), "1500");
        EXPECT_EQ(iniValue("PosY"), "1200");
    }
}

INSTANTIATE_TEST_SUITE_P(Desk, WindowPosition,
                         ::testing::Values("", "/inc 0301234501 0308888", "/forcecon 0301234501"),
                         [](const auto &info) {
                             const QString words = QString::fromLatin1(info.param);
                             return words.isEmpty() ? std::string("Manual")
                                                    : words.section(QLatin1Char(' '), 0, 0).mid(1).toStdString();
                         });
