// The summary, the global log viewer and the first-run import while the server is stopped (SIGSTOP): each keeps
// answering the window manager, and its Cancel or close box ends the work within a second.
#include "common/IniFile.h"
#include "desk/core/frmInit.h"
#include "desk/mail/frmMailSendDialog.h"
#include "desk/reports/frmGlobalLogs.h"
#include "desk/reports/frmSummary.h"
#include "tests/desk/core/PrivateServerDesk.h"
#include "tests/support/ScaledDesktop.h"
#include "tests/support/TimeBounds.h"
#include "tests/support/WindowPing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using test::TestDatabase;

namespace {

// What the operator is promised: the window answers, and takes the stop, within a second.
constexpr qint64 kAnswerMs = 1000;
// The bound guards against a window held by the stopped statement, which
// stays silent until a limit ends the wait (five seconds at the least): a
// few times the promise, since a loaded machine delays every answer.
constexpr qint64 kHeldMs = 4 * kAnswerMs;
// The server stays stopped this long before the operator stops the work.
constexpr qint64 kFrozenMs = 1500;

struct Thaw {
    ~Thaw() { server->Resume(); }
    test::PrivateMariaDb *server;
};

class FrozenServerDesktopTest : public PrivateServerDesk<27> {
protected:
    // Runs events until done() holds; false once it looks hung. What done()
    // last said is the answer: a second look could see a later moment.
    static bool runUntil(const std::function<bool()> &done)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (done())
                return true;
            if (clock.elapsed() > test::kHangGuardMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
    }

    // The test's look at the server, always on one logon of its own: a
    // logon per look would find the session of the look before it, which a
    // loaded server may list for a moment after it ended.
    db::Connection &watcher()
    {
        if (!watcher_.IsOpen())
            watcher_.Open(host(), QStringLiteral("root"), TestDatabase::rootPassword());
        return watcher_;
    }
    QString look(const QString &sql, const db::Params &params = {})
    {
        db::Recordset rs;
        rs.Open(sql, watcher(), params);
        return rs.Fields(rs.FieldNames().front()).Value();
    }
    // The sessions the server lists beside the watcher's, for a failure's message.
    std::string sessions()
    {
        return look(QStringLiteral("select group_concat(concat_ws(' ', ID, User, Command, left(Info, 60)) "
                                   "separator '; ') from information_schema.processlist "
                                   "where ID <> connection_id() and Command <> 'Daemon'"))
            .toStdString();
    }

    // A real click through the X server; once xdotool has ended, the click
    // waits in the window system for the program to take it.
    static void click(QWidget *button)
    {
        // Qt places in device-independent pixels, X in the screen's own.
        const QPoint at = button->mapToGlobal(button->rect().center()) * button->devicePixelRatioF();
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                      QString::number(at.x()), QString::number(at.y()),
                                                      QStringLiteral("click"), QStringLiteral("1")});
    }
    // The close box, as the window manager passes it on.
    static void closeBox(QWidget *window)
    {
        QProcess::execute(QStringLiteral("wmctrl"),
                          {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(window->winId())});
    }

    struct Outcome {
        bool frozen = false;
        qint64 stopTookMs = -1;       // from the operator's stop to the end of the work
        qint64 longestSilenceMs = -1; // the window's longest time without answering a ping
    };

    // Shows the window and runs work (which returns when the work ends).
    // Once started() holds (without one: before the work) the server is
    // stopped; kFrozenMs later stop() plays the operator's Cancel or close box.
    static Outcome runFrozen(QWidget *window, const std::function<bool()> &started,
                             const std::function<void()> &stop, const std::function<void()> &work)
    {
        Outcome outcome;
        window->show();
        test::WindowPing ping(std::uint32_t(window->winId()));
        if (!runUntil([&] { return ping.Answers() > 0; })) {
            ADD_FAILURE() << "the window never answered";
            return outcome;
        }
        QElapsedTimer frozen, sinceStop;
        if (!started) {
            server->Pause();
            frozen.start();
        }
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!frozen.isValid()) {
                if (started()) {
                    server->Pause();
                    frozen.start();
                }
            } else if (!sinceStop.isValid() && frozen.elapsed() >= kFrozenMs) {
                sinceStop.start();
                stop();
            }
        });
        watch.start();
        work();
        watch.stop();
        outcome.frozen = frozen.isValid();
        outcome.stopTookMs = sinceStop.isValid() ? sinceStop.elapsed() : -1;
        outcome.longestSilenceMs = ping.LongestSilenceMs();
        return outcome;
    }

    static void expectPrompt(const Outcome &o, const std::string &what)
    {
        RecordProperty(what + "StopTookMs", int(o.stopTookMs));
        RecordProperty(what + "LongestSilenceMs", int(o.longestSilenceMs));
        EXPECT_TRUE(o.frozen) << "the work ended before the server was stopped";
        EXPECT_GE(o.stopTookMs, 0) << "the work ended before the operator stopped it";
        EXPECT_LT(o.stopTookMs, kHeldMs);
        EXPECT_LT(o.longestSilenceMs, kHeldMs);
    }

    // Once the server runs again: the call window's connection answers at
    // once, and the stopped statement's session has been ended.
    void expectNothingHeld(const QString &queryLike)
    {
        server->Resume();
        QElapsedTimer took;
        took.start();
        db::Recordset rs;
        rs.Open(QStringLiteral("select 7 as n"), dbConnection);
        EXPECT_EQ(rs.Fields(QStringLiteral("n")).Value(), QLatin1String("7"));
        EXPECT_TRUE(test::endedBeforeItsLimit(took.elapsed(), dbConnection.StatementLimit()))
            << "the call window's statement waited behind the stopped one";
        EXPECT_TRUE(runUntil([&] {
            return look(QStringLiteral("select count(*) from information_schema.processlist "
                                       "where ID <> connection_id() and INFO like ?"),
                        {queryLike})
                   == QLatin1String("0");
        })) << "the stopped statement still runs on the server: " << sessions();
    }

    db::Connection watcher_;
    QTemporaryDir dir;
};

struct Stop {
    const char *name;
    bool closeBox;
};

// A whole-history summary whose rows stop coming: Cancel ends it (the window
// stays), the close box ends it and closes the window; nothing is written,
// and the server is told. At
// 120 and 144 DPI the page scrolls: the Cancel that comes is in view.
TEST_F(FrozenServerDesktopTest, ASummaryAnswersAndStops)
{
    if (test::scaleOfThisRun().isEmpty())
        return test::runAtEveryScale("FrozenServerDesktopTest.ASummaryAnswersAndStops");
    sql("insert into ardena_user.msnlogs (MSN, LogDate, Calls) "
        "select '0301234501', '2024-04-10', 1 from ardena_user.seq_1_to_300000");
    frmSummary s;
    s.optSummarySettings[1]->setChecked(true); // the long summary: every row
    s.optSummary[2]->setChecked(true);         // the whole history
    for (const Stop stop : {Stop{"Cancel", false}, Stop{"close box", true}}) {
        SCOPED_TRACE(stop.name);
        Thaw thaw{server};
        const QString file = dir.path() + QStringLiteral("/summary.txt");
        s.CommonDialog1 = [&](const QString &) { return file; };
        const Outcome o = runFrozen(
            &s, [&] { return s.Running() && s.prgSummary->value() > 0; },
            [&] {
                if (stop.closeBox)
                    closeBox(&s);
                else
                    click(s.cmdSummaryCancel);
            },
            [&] { s.cmdSummaryCreate->click(); });
        expectPrompt(o, std::string("summary ") + stop.name);
        EXPECT_FALSE(s.Running());
        EXPECT_EQ(s.isVisible(), !stop.closeBox);
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(MessageBox::shown().empty());
        expectNothingHeld(QStringLiteral("%msnlogs%"));
    }
}

// A refresh whose query the stopped server never answers: Cancel ends it
// (the window stays), the close box ends it and closes the window.
TEST_F(FrozenServerDesktopTest, TheLogViewerAnswersAndStops)
{
    for (const Stop stop : {Stop{"Cancel", false}, Stop{"close box", true}}) {
        SCOPED_TRACE(stop.name);
        Thaw thaw{server};
        frmGlobalLogs logs;
        logs.show();
        ASSERT_TRUE(runUntil([&] { return logs.Loaded(); }));
        const Outcome o = runFrozen(
            &logs, nullptr,
            [&] {
                if (stop.closeBox)
                    closeBox(&logs);
                else
                    click(logs.cmdCancelLoading);
            },
            [&] { logs.cmdRefreshLog->click(); });
        expectPrompt(o, std::string("log viewer ") + stop.name);
        EXPECT_FALSE(logs.txtPleaseWait->isVisible());
        EXPECT_EQ(logs.isVisible(), !stop.closeBox);
        EXPECT_TRUE(MessageBox::shown().empty());
        expectNothingHeld(QStringLiteral("%globallogs%"));
    }
}

// The close box during the import asks first; confirmed, the import stops
// within a second, says the database was left partly initialized, stores
// no host, and the window closes.
TEST_F(FrozenServerDesktopTest, TheImportAnswersAndStopsWhenClosed)
{
    for (const char *statement :
         {"drop database if exists ardena_master", "drop database if exists ardena_user",
          "drop database if exists ardena_client", "drop user if exists 'ardena_user'@'%'",
          "drop user if exists 'ardena_master'@'%'"})
        sql(QString::fromUtf8(statement));
    QFile ini(appData.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.close();
    sqlServerHost.clear();
    dbConnection.Close();
    Thaw thaw{server};

    frmInit init;
    init.txtMySQLHost->setText(host());
    init.cmdCheckMySQL->click();
    ASSERT_TRUE(init.cmdInitMySQL->isEnabled());
    MessageBox::clear();
    init.SqlDir = TestDatabase::sqlDir();
    init.txtMySQLRootPW->setText(TestDatabase::rootPassword());
    init.optCreateDB[1]->setChecked(true);
    // The import's sessions, known by their numbers as the server stops: the
    // stopped statement's deferred KILL logs on as root too, later.
    const QString rootSessions = QStringLiteral("select group_concat(ID) from information_schema.processlist "
                                                "where User='root' and ID <> connection_id() and Command <> 'Daemon'");
    QStringList imports;
    const Outcome o = runFrozen(
        &init,
        [&] {
            auto *progress = init.findChild<frmMailSendDialog *>();
            if (!progress || progress->pgbEmailSendPercent->value() <= 0)
                return false;
            imports = look(rootSessions).split(',', Qt::SkipEmptyParts);
            return true;
        },
        [&] { closeBox(&init); }, [&] { init.cmdInitMySQL->click(); });
    expectPrompt(o, "import close box");
    EXPECT_FALSE(init.isVisible());
    ASSERT_EQ(MessageBox::shown().size(), 2u);
    EXPECT_TRUE(MessageBox::shown()[0].text.startsWith("This will cancel the initialization process."));
    EXPECT_EQ(MessageBox::shown()[1].text, "The initialization has been stopped. The database was left partly "
                                           "initialized: run the initialization again before using Ardena II.");
    EXPECT_EQ(sqlServerHost, "");
    EXPECT_EQ(ReadIniValue(appData.iniPath(), "ardena", "SQLServer", "<none>"), "<none>");
    server->Resume();
    ASSERT_FALSE(imports.isEmpty()) << "no session of the import was seen";
    EXPECT_TRUE(runUntil([&] {
        const QStringList now = look(rootSessions).split(',', Qt::SkipEmptyParts);
        return std::none_of(imports.begin(), imports.end(), [&](const QString &id) { return now.contains(id); });
    })) << "the import's session still runs on the server (" << imports.join(' ').toStdString()
        << "): " << sessions();
}

} // namespace
