// Whole desk processes against the demo database: what each switch leaves in the tables, and when it ends.
#include "tests/desk/core/DeskProcessFixture.h"

#include "common/ComputerName.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>

namespace {
const QString msn = QStringLiteral("0301234501");
const QString caller = QStringLiteral("0307654321");
} // namespace

using DeskProcess = DeskProcessDbTest;

TEST_F(DeskProcess, IncomingTwiceLeavesOneRowAndBothEndWhenItGoes)
{
    const QString ringing = QStringLiteral("MSN='") + msn + QStringLiteral("' and inc=1");
    auto first = start({QStringLiteral("/inc"), msn, caller});
    ASSERT_TRUE(eventually([&] { return count(QStringLiteral("activecalls"), ringing) == QLatin1String("1"); }));
    auto second = start({QStringLiteral("/inc"), msn, caller});
    QThread::msleep(2000); // the second desk is up and polling by now
    EXPECT_EQ(second->state(), QProcess::Running);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(count(QStringLiteral("activecalls")), QStringLiteral("1"));

    // The call stops ringing (CloseWinAfterRingStops is 1): both windows go.
    sql(QStringLiteral("delete from ardena_user.activecalls"));
    EXPECT_TRUE(first->waitForFinished(test::kHangGuardMs));
    EXPECT_TRUE(second->waitForFinished(test::kHangGuardMs));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DeskProcess, AnsweredElsewhereShowsWhoAndEnds)
{
    setting(QStringLiteral("SubtitleCallAnsweredBy"), 0); // no 5-second subtitle to wait for
    auto desk = start({QStringLiteral("/inc"), msn, caller});
    ASSERT_TRUE(eventually([&] { return count(QStringLiteral("activecalls")) == QLatin1String("1"); }));
    sql(QStringLiteral("update ardena_user.activecalls set inc=0, con=1, UserName='Bob', ComputerName='desk9'"));
    EXPECT_TRUE(desk->waitForFinished(test::kHangGuardMs));
}

// Rows of earlier calls of the same MSN and number (one left by a desk that
// was killed) neither end the ringing window nor count as its answer: it
// rings until its own ringing row is taken or gone.
TEST_F(DeskProcess, LeftoverAnsweredRowsLeaveTheWindowRinging)
{
    setting(QStringLiteral("SubtitleCallAnsweredBy"), 0); // no 5-second subtitle to wait for
    const QString here = GetDeskComputerNameString();
    struct Case {
        const char *name;
        QString leftoverComputer;
        QString end; // what ends the ringing
    } cases[] = {
        {"leftover-elsewhere-then-taken", QStringLiteral("desk9"),
         QStringLiteral("update ardena_user.activecalls set inc=0, con=1, UserName='Carl', ComputerName='desk8' "
                        "where inc=1")},
        {"leftover-of-this-computer-then-gone", here, QStringLiteral("delete from ardena_user.activecalls where inc=1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("delete from ardena_user.activecalls"));
        sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc, con, UserName, ComputerName) "
                           "values (?, ?, 0, 1, 'Bob', ?)"),
            {msn, caller, c.leftoverComputer});
        auto desk = start({QStringLiteral("/inc"), msn, caller});
        ASSERT_TRUE(eventually([&] { return count(QStringLiteral("activecalls"), QStringLiteral("inc=1")) == QLatin1String("1"); }));
        // The poll runs every half second, an end "answered here" waits 3 s: a desk that took the old row for its
        // answer has ended within these.
        EXPECT_FALSE(desk->waitForFinished(8000)) << "the desk ended while its call was ringing";
        sql(c.end);
        EXPECT_TRUE(desk->waitForFinished(test::kHangGuardMs));
        EXPECT_EQ(count(QStringLiteral("activecalls"), QStringLiteral("UserName='Bob'")), QStringLiteral("1"));
        EXPECT_TRUE(boxes().isEmpty());
    }
}

// A withheld number is the same empty text for every caller: a second call
// that rings while the first is answered and open rings on until it is
// answered itself.
TEST_F(DeskProcess, ASecondCallWithAnEmptyNumberRingsWhileTheFirstIsOpen)
{
    setting(QStringLiteral("SubtitleCallAnsweredBy"), 0);
    const QString ringing = QStringLiteral("inc=1");
    auto first = start({QStringLiteral("/inc"), msn, QString()});
    ASSERT_TRUE(eventually([&] { return count(QStringLiteral("activecalls"), ringing) == QLatin1String("1"); }));
    auto answer = start({QStringLiteral("/con"), msn, QString()});
    ASSERT_TRUE(eventually([&] { return count(QStringLiteral("activecalls"), QStringLiteral("con=1")) == QLatin1String("1"); }));
    EXPECT_TRUE(first->waitForFinished(test::kHangGuardMs)) << "the first call's ringing window stayed";

    auto second = start({QStringLiteral("/inc"), msn, QString()});
    ASSERT_TRUE(eventually([&] { return count(QStringLiteral("activecalls"), ringing) == QLatin1String("1"); }));
    EXPECT_FALSE(second->waitForFinished(8000)) << "the second call stopped ringing while nobody answered it";
    sql(QStringLiteral("update ardena_user.activecalls set inc=0, con=1, UserName='Bob', ComputerName='desk9' "
                       "where inc=1"));
    EXPECT_TRUE(second->waitForFinished(test::kHangGuardMs));
    EXPECT_EQ(answer->state(), QProcess::Running);
    answer->kill();
    answer->waitForFinished();
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DeskProcess, EndDeletesTheRingingRowNoEarlierThanTwoSeconds)
{
    sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"), {msn, caller});
    QElapsedTimer timer;
    timer.start();
    auto desk = start({QStringLiteral("/end"), msn, caller});
    QThread::msleep(1500);
    EXPECT_EQ(count(QStringLiteral("activecalls")), QStringLiteral("1"));
    ASSERT_TRUE(desk->waitForFinished(test::kHangGuardMs));
    EXPECT_GE(timer.elapsed(), 2000);
    EXPECT_EQ(count(QStringLiteral("activecalls")), QStringLiteral("0"));
}

// The end of a call shows no window: it writes no place, and a hand-made
// settings file stays byte for byte (line ends, key case, missing keys, a
// place that is no whole number of pixels).
TEST_F(DeskProcess, EndLeavesTheSettingsFileAsItWas)
{
    setting(QStringLiteral("CloseWinAfterRingStops"), 0);
    const QByteArray server = "SQLServer=" + test::TestDatabase::host().toLatin1();
    const QByteArray handMade[] = {
        "[ardena]\n" + server + "\nPosX=1500\nPosY=1200\n",
        "[ardena]\n" + server + "\nPosX=1981\nPosY=7\n",
        "[Ardena]\r\n" + server + "\r\nposx=1500\r\nposy=900\r\n",
        "[ardena]\n" + server + "\n",
    };
    for (const QByteArray &text : handMade) {
        SCOPED_TRACE(text.toStdString());
        QFile::remove(boxLog());
        QFile ini(appData.iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
        ini.close();
        EXPECT_TRUE(run({QStringLiteral("/end"), msn, caller}));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll(), text);
        EXPECT_TRUE(boxes().isEmpty()) << boxes().toStdString();
    }
}

// An MSN or a number longer than its column rings, and "/end" with the same words removes its row.
TEST_F(DeskProcess, LongMsnOrCallerNumberRingsAndEnds)
{
    const QString fortyDigits = QStringLiteral("1234567890123456789012345678901234567890");
    const QStringList calls[] = {{msn, fortyDigits}, {fortyDigits, caller}};
    for (const QStringList &call : calls) {
        SCOPED_TRACE(call.join(u' ').toStdString());
        sql(QStringLiteral("delete from ardena_user.activecalls"));
        auto desk = start(QStringList{QStringLiteral("/inc")} + call);
        ASSERT_TRUE(eventually([&] { return count(QStringLiteral("activecalls"), QStringLiteral("inc=1")) == QLatin1String("1"); }));
        // The poll runs every half second: a desk that misreads its row ends within these.
        EXPECT_FALSE(desk->waitForFinished(3000)) << "the desk ended without ringing";
        EXPECT_TRUE(run(QStringList{QStringLiteral("/end")} + call));
        EXPECT_EQ(count(QStringLiteral("activecalls")), QStringLiteral("0"));
        EXPECT_TRUE(desk->waitForFinished(test::kHangGuardMs));
        EXPECT_TRUE(boxes().isEmpty());
    }
}

TEST_F(DeskProcess, ConnectWithoutRingingRowEndsWithoutLogs)
{
    EXPECT_TRUE(run({QStringLiteral("/con"), msn, caller}));
    EXPECT_EQ(count(QStringLiteral("msnlogs")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("globallogs")), QStringLiteral("0"));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DeskProcess, ForcedConnectLogsTheCallAndStaysOpen)
{
    auto desk = start({QStringLiteral("/forcecon"), msn});
    ASSERT_TRUE(eventually([&] { return count(QStringLiteral("globallogs")) == QLatin1String("1"); }));
    EXPECT_EQ(scalar(QStringLiteral("select concat(LogEvent,'|',LogLevel,'|',MSN) from ardena_user.globallogs")),
              QStringLiteral("connected call (forced)|0|") + msn);
    EXPECT_EQ(count(QStringLiteral("msnlogs"), QStringLiteral("Calls=1")), QStringLiteral("1"));
    EXPECT_EQ(desk->state(), QProcess::Running);
    desk->kill();
    desk->waitForFinished();
}

TEST_F(DeskProcess, UnknownSwitchShowsTheParameterError)
{
    EXPECT_TRUE(run({QStringLiteral("/bogus"), QStringLiteral("x")}));
    EXPECT_EQ(boxes(), QByteArray("Ardena\tFehler beim Verarbeiten der Parameter!\\r\\n\\r\\n/bogus x\n"));
    EXPECT_EQ(scalar(QStringLiteral("select concat(LogEvent,'|',LogLevel,'|',MSN,'|',CallerNr) from ardena_user.globallogs")),
              QStringLiteral("parameter error (/bogus x)|2||"));
}

TEST_F(DeskProcess, FailedConnectionShowsTheHostAndLogsNothing)
{
    const QString nowhere = qEnvironmentVariable("ARDENA_TEST_NET") + QStringLiteral(".250");
    writeIni({{"SQLServer", nowhere}});
    EXPECT_TRUE(run({QStringLiteral("/forcecon"), msn}));
    EXPECT_EQ(boxes(), QStringLiteral("Ardena\tConnection to MySQL server '%1' on port 3306 failed.\\r\\n"
                                      "Please check your settings!\n")
                           .arg(nowhere)
                           .toUtf8());
    EXPECT_EQ(count(QStringLiteral("globallogs")), QStringLiteral("0"));
}

TEST_F(DeskProcess, TwoDesksAnsweringAtOnceOnlyOneTakesTheCall)
{
    const QString connected = QStringLiteral("LogEvent='connected call'");
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        sql(QStringLiteral("delete from ardena_user.activecalls"));
        sql(QStringLiteral("delete from ardena_user.msnlogs"));
        sql(QStringLiteral("delete from ardena_user.globallogs"));
        // Every other round the call rings twice, as two desks ringing at once can leave it.
        const int ringingRows = 1 + round % 2;
        for (int row = 0; row < ringingRows; ++row)
            sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"),
                {msn, caller});
        std::unique_ptr<QProcess> desks[] = {start({QStringLiteral("/con"), msn, caller}),
                                             start({QStringLiteral("/con"), msn, caller})};

        // The desk that lost ends by itself; the winner keeps its window open.
        QElapsedTimer timer;
        timer.start();
        int loser = -1;
        while (loser < 0 && timer.elapsed() < test::kHangGuardMs)
            for (int i = 0; i < 2 && loser < 0; ++i)
                if (desks[i]->waitForFinished(100))
                    loser = i;
        ASSERT_GE(loser, 0) << "neither desk ended";
        QProcess &winner = *desks[1 - loser];
        EXPECT_EQ(desks[loser]->exitCode(), 0);
        ASSERT_TRUE(eventually([&] { return count(QStringLiteral("globallogs"), connected) == QLatin1String("1"); },
                               30000));
        EXPECT_EQ(winner.state(), QProcess::Running);
        EXPECT_EQ(count(QStringLiteral("msnlogs")), QStringLiteral("1"));
        EXPECT_EQ(count(QStringLiteral("msnlogs"), QStringLiteral("Calls=1")), QStringLiteral("1"));
        EXPECT_EQ(count(QStringLiteral("activecalls"), QStringLiteral("inc=1")), QStringLiteral("0"));
        EXPECT_EQ(count(QStringLiteral("globallogs")), QStringLiteral("1"));
        winner.kill();
        winner.waitForFinished();
    }
}

TEST_F(DeskProcess, NoWarningOnAnySwitch)
{
    const QString logged = QStringLiteral("LogEvent like 'connected call%'");
    struct Run {
        QStringList arguments;
        std::function<void()> before;
        std::function<bool()> up; // the desk has done its work; empty: it ends by itself
    } runs[] = {
        {{QStringLiteral("/inc"), msn, caller}, [] {},
         [] { return count(QStringLiteral("activecalls"), QStringLiteral("inc=1")) == QLatin1String("1"); }},
        {{QStringLiteral("/con"), msn, caller},
         [] { sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"), {msn, caller}); },
         [&] { return count(QStringLiteral("globallogs"), logged) == QLatin1String("1"); }},
        {{QStringLiteral("/forcecon"), msn}, [] {},
         [&] { return count(QStringLiteral("globallogs"), logged) == QLatin1String("1"); }},
        {{QStringLiteral("/end"), msn, caller},
         [] { sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"), {msn, caller}); },
         {}},
    };
    for (Run &run : runs) {
        SCOPED_TRACE(run.arguments.join(u' ').toStdString());
        sql(QStringLiteral("delete from ardena_user.activecalls"));
        sql(QStringLiteral("delete from ardena_user.globallogs"));
        run.before();
        auto desk = start(run.arguments, true);
        if (run.up) {
            ASSERT_TRUE(eventually(run.up, 30000));
            desk->kill();
        }
        EXPECT_TRUE(desk->waitForFinished(test::kHangGuardMs));
        // The offscreen test platform's own notice; a real display does not give it.
        const QByteArray errors
            = desk->readAllStandardError().replace("This plugin does not support propagateSizeHints()\n", "");
        EXPECT_EQ(errors.toStdString(), "");
    }
}
