// A ringing window whose server freezes or answers a byte at a time: it keeps answering the window manager and
// ends in time.
#include "desk/core/frmArdena.h"
#include "tests/desk/core/PrivateServerDesk.h"
#include "tests/support/TimeBounds.h"
#include "tests/support/TrickleProxy.h"
#include "tests/support/WindowPing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

// The promise: a poll holds the window for at most the statement limit plus the logon limit.
constexpr qint64 kLongestSilenceMs = db::Connection::DefaultStatementLimitMs + db::Connection::LogonLimitMs;

class RingingWindowDesktopTest : public PrivateServerDesk<25> {
protected:
    // Runs events until done() holds or maxMs pass; the time it took.
    static qint64 runUntil(const std::function<bool()> &done, qint64 maxMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < maxMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return clock.elapsed();
    }

    // The ringing window, shown, once it answers the window manager.
    void ring(frmArdena &window)
    {
        ASSERT_TRUE(window.Form_Load(QStringLiteral("/inc 0301234501 0307654321")));
        window.show();
        ping = std::make_unique<test::WindowPing>(std::uint32_t(window.winId()));
        runUntil([&] { return ping->Answers() > 0; }, test::kHangGuardMs);
        ASSERT_GT(ping->Answers(), 0) << "the window never answered";
    }

    std::unique_ptr<test::WindowPing> ping;
};

struct Thaw {
    ~Thaw() { server->Resume(); }
    test::PrivateMariaDb *server;
};

TEST_F(RingingWindowDesktopTest, AFrozenServerNeverStopsTheWindowAnsweringForLongerThanOnePoll)
{
    frmArdena window;
    ASSERT_NO_FATAL_FAILURE(ring(window));
    server->Pause();
    Thaw thaw{server};
    const qint64 took = runUntil([&] { return window.Ended(); }, test::hangGuardMs(30000 + kLongestSilenceMs));
    RecordProperty("endedAfterMs", int(took));
    RecordProperty("longestSilenceMs", int(ping->LongestSilenceMs()));
    EXPECT_TRUE(window.Ended());
    EXPECT_TRUE(test::atMostOneWait(ping->LongestSilenceMs(), kLongestSilenceMs));
}

// Each byte comes before any wait ends: only a limit on the whole answer
// ends the poll, and the 30 s time-out still fires.
TEST_F(RingingWindowDesktopTest, ATricklingServerEndsTheWindowWithinItsTimeOutPlusTenSeconds)
{
    test::TrickleProxy proxy(qEnvironmentVariable("ARDENA_TEST_NET") + QStringLiteral(".41"), host());
    // The start-up logs on to the host of the settings file.
    QFile ini(appData.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ardena]\r\nSQLServer=" + proxy.host().toLatin1() + "\r\n");
    ini.close();
    frmArdena window;
    ASSERT_NO_FATAL_FAILURE(ring(window));
    proxy.Trickle(3000);
    // Promised: the 30 s time-out, one poll late at most; without a limit
    // on the whole answer it would never end.
    const qint64 took = runUntil([&] { return window.Ended(); }, test::hangGuardMs(30000 + kLongestSilenceMs));
    RecordProperty("endedAfterMs", int(took));
    RecordProperty("longestSilenceMs", int(ping->LongestSilenceMs()));
    EXPECT_TRUE(window.Ended());
    EXPECT_TRUE(test::atMostOneWait(ping->LongestSilenceMs(), kLongestSilenceMs));
    dbConnection.Close(); // before the proxy goes
}

} // namespace
