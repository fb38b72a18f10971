// Real desks on a desktop, started as the call bridge starts them: two calls with a withheld number at once.
#include "tests/desk/core/DeskProcessFixture.h"
#include "tests/support/FramedWindow.h"

namespace {
const QString msn = QStringLiteral("0301234501");
const QString title = QStringLiteral("^Ardena II - Message Center$");
} // namespace

class ActiveCalls : public DeskProcessDbTest {
protected:
    // The bridge's command line for a call without a number: switch, MSN, the empty number and the call's id.
    std::unique_ptr<QProcess> start(const QString &change, int callId)
    {
        return DeskProcessDbTest::start({change, msn, QString(), QString::number(callId)});
    }

    // The desk's window, once the window manager shows it.
    static bool showsWindow(const QProcess &desk)
    {
        return eventually([&] { return !test::windowOf(desk.processId(), title).isEmpty(); }, 60000);
    }
};

// Each withheld call rings on a row of its own: answering the first leaves
// the second ringing, and whoever takes the second gets its window, its log
// line and its msnlogs row. Another bridge's "/con" for the call already
// taken ends without a window or a row.
TEST_F(ActiveCalls, TwoWithheldCallsAreTakenOneAfterTheOther)
{
    setting(QStringLiteral("SubtitleCallAnsweredBy"), 0);
    const QString connected = QStringLiteral("LogEvent='connected call'");
    auto ringFirst = start(QStringLiteral("/inc"), 17);
    auto ringSecond = start(QStringLiteral("/inc"), 18);
    ASSERT_TRUE(eventually([&] { return count(QStringLiteral("activecalls"), QStringLiteral("inc=1")) == "2"; }, 60000));
    ASSERT_TRUE(showsWindow(*ringFirst));
    ASSERT_TRUE(showsWindow(*ringSecond));

    auto takeFirst = start(QStringLiteral("/con"), 17);
    ASSERT_TRUE(showsWindow(*takeFirst));
    EXPECT_TRUE(ringFirst->waitForFinished(30000)) << "the first call's ringing window stayed";
    EXPECT_EQ(ringSecond->state(), QProcess::Running) << "the second call stopped ringing while nobody took it";
    EXPECT_EQ(count(QStringLiteral("msnlogs"), QStringLiteral("Calls=1")), "1");

    // Every bridge watching the line starts "/con" for the call that was taken.
    auto late = start(QStringLiteral("/con"), 17);
    ASSERT_TRUE(late->waitForFinished(60000));
    EXPECT_EQ(late->exitCode(), 0);
    EXPECT_EQ(count(QStringLiteral("msnlogs")), "1");
    EXPECT_EQ(count(QStringLiteral("globallogs"), connected), "1");

    auto takeSecond = start(QStringLiteral("/con"), 18);
    ASSERT_TRUE(showsWindow(*takeSecond));
    EXPECT_TRUE(ringSecond->waitForFinished(30000)) << "the second call's ringing window stayed";
    EXPECT_EQ(count(QStringLiteral("msnlogs"), QStringLiteral("Calls=1")), "2");
    EXPECT_TRUE(eventually([&] { return count(QStringLiteral("globallogs"), connected) == "2"; }));
    EXPECT_EQ(count(QStringLiteral("activecalls"), QStringLiteral("con=1")), "2");
    EXPECT_EQ(count(QStringLiteral("activecalls"), QStringLiteral("inc=1")), "0");
    EXPECT_EQ(takeFirst->state(), QProcess::Running);
    for (QProcess *desk : {takeFirst.get(), takeSecond.get()}) {
        desk->kill();
        desk->waitForFinished();
    }
    EXPECT_TRUE(boxes().isEmpty()) << boxes().toStdString();
}
