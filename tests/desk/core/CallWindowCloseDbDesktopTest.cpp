// The real desk on a desktop: what the close box of the ringing window and of a
// call window whose send is under way leaves in the tables.
#include "tests/desk/core/DeskFixture.h"
#include "tests/fakes/smtp/FakeSmtpServer.h"
#include "tests/support/FramedWindow.h"

#include <QProcess>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {
const QString msn = QStringLiteral("0301234501");
const QString knownCaller = QStringLiteral("0307654321");
const QString title = QStringLiteral("^Ardena II - Message Center$");

// Flattens the whole callers table into one string: number, company, person, city and count per
// row, ordered by number. A before/after comparison then catches a change to any row, or a row
// added or removed.
QString callers()
{
    return test::TestDatabase::scalar(QStringLiteral(
        "select group_concat(concat_ws('|',CallerNr,CallerComp,CallerPerson,CallerCity,TimesOfCalls) "
        "order by CallerNr separator ';') from ardena_user.callers"));
}
} // namespace

// Each desk is the real program in its own process. It shares the fixture's APPDATA, logs its
// message boxes to boxes.txt and has every box answered "yes".
class CallWindowClose : public DeskDbTest {
protected:
    std::unique_ptr<QProcess> start(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("APPDATA"), appData.path());
        env.insert(QStringLiteral("ARDENA_MESSAGEBOX_LOG"), boxLog());
        env.insert(QStringLiteral("ARDENA_MESSAGEBOX_ANSWER"), QStringLiteral("yes"));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/ardena"), arguments);
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot return a value. The process comes
        // back even when it failed to start.
        EXPECT_TRUE(process->waitForStarted(test::kHangGuardMs));
        return process;
    }

    // Polls up to 60 seconds for a window of that process with the desk's title. Returns an empty
    // string when none appears.
    QString windowOf(const QProcess &desk)
    {
        QString window;
        eventually([&] { return !(window = test::windowOf(desk.processId(), title)).isEmpty(); }, 60000);
        return window;
    }

    // wmctrl -i -c asks the window manager to close the window with this id, as its close box
    // does.
    static void closeBox(const QString &window)
    {
        QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
    }

    QString boxLog() const { return appData.path() + QStringLiteral("/boxes.txt"); }
    // An empty array when the log file is absent, which means no box was shown.
    QByteArray boxes() const
    {
        QFile file(boxLog());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Dismissing a ringing window leaves `callers` as it was: a known number, a
// new one, and one the answering desk stored while this one rang.
TEST_F(CallWindowClose, RingingWindowCloseBoxLeavesTheCallers)
{
    // Three callers: one already in the table, one not in it, and one another desk inserts after
    // this window starts ringing.
    struct Case {
        const char *name;
        QString number;
        bool storedMeanwhile;
    } cases[] = {{"known number", knownCaller, false}, {"new number", QStringLiteral("0305550003"), false},
        {"stored meanwhile", QStringLiteral("0305550004"), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no active calls and no box log, so nothing from the previous case
        // counts.
        sql(QStringLiteral("delete from ardena_user.activecalls"));
        QFile::remove(boxLog());
        auto desk = start({QStringLiteral("/inc"), msn, c.number});
        const QString window = windowOf(*desk);
        ASSERT_FALSE(window.isEmpty()) << "no ringing window";
        if (c.storedMeanwhile)
            sql(QStringLiteral("insert into ardena_user.callers (CallerNr, CallerComp, CallerPerson, CallerCity, "
                               "TimesOfCalls) values (?, 'Acme', 'Ann Acme', 'Ulm', 1)"),
                {c.number});
        // Taken after the optional insert, so the row stored meanwhile must also come through the
        // close unchanged.
        const QString before = callers();
        closeBox(window);
        ASSERT_TRUE(desk->waitForFinished(60000)) << "the close box did not end the ringing desk";
        EXPECT_EQ(desk->exitCode(), 0);
        EXPECT_EQ(callers(), before);
        EXPECT_FALSE(boxes().contains("You have changed information about the caller")) << boxes().toStdString();
    }
}

// A close request while the mail server holds its greeting does not end the
// send: every recipient gets the mail, one note, one count, and the desk ends
// as a send ends it.
TEST_F(CallWindowClose, CloseDuringASendEndsOnlyWithTheSend)
{
    const QString smtpHost = qEnvironmentVariable("ARDENA_TEST_NET") + QStringLiteral(".23");
    // greetings counts connections that reach the server's greeting. release lets the first of
    // them go on.
    std::atomic<int> greetings{0};
    std::atomic<bool> release{false};
    fakes::FakeSmtpServer smtp(smtpHost, 25, fakes::FakeSmtpServer::Scenario::Normal);
    // A test that stops early still lets the server's thread go before it is joined.
    struct Release {
        std::atomic<bool> &flag;
        ~Release() { flag = true; }
    } releaseOnExit{release};
    // Only the first connection blocks, polling the flag every 20 ms. Later ones are greeted at
    // once.
    smtp.setBeforeGreeting([&] {
        if (greetings++ == 0)
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    sql(QStringLiteral("update ardena_master.settings set SMTPServer=?, MailCopy=''"), {smtpHost});
    // Both e-mail recipients ticked.
    sql(QStringLiteral("update ardena_client.msn_address set Selected=1 where MSN=? and MessageType=0"), {msn});
    const QString timesBefore = scalar(
        QStringLiteral("select TimesOfCalls from ardena_user.callers where CallerNr=?"), {knownCaller});

    auto desk = start({QStringLiteral("/forcecon"), msn, knownCaller});
    const QString window = windowOf(*desk);
    ASSERT_FALSE(window.isEmpty()) << "no call window";
    // The window is activated synchronously first so that alt+s reaches it and starts the send.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
        QStringLiteral("alt+s")});
    // Waiting for the held greeting makes the close below arrive while the send is under way.
    ASSERT_TRUE(eventually([&] { return greetings > 0; }, 60000)) << "the send never reached the server";

    closeBox(window);
    // A desk that took the request would drop its windows, or ask first.
    EXPECT_FALSE(eventually([&] {
        return desk->state() != QProcess::Running || test::windowOf(desk->processId(), title).isEmpty()
            || boxes().contains("Are you sure");
    }, 5000)) << boxes().toStdString();
    // Only now is the greeting released, so the held send can finish.
    release = true;

    const bool ended = desk->waitForFinished(90000);
    // A desk that did not end is killed before the ASSERT, so no process outlives the test.
    if (!ended) {
        desk->kill();
        desk->waitForFinished();
    }
    ASSERT_TRUE(ended) << "the desk did not end after its send";
    EXPECT_EQ(desk->exitCode(), 0);
    // Two mails for the two ticked recipients, one stored message, the caller counted exactly
    // once, one msnlogs row with Email=2 and two outbox rows marked sent.
    EXPECT_EQ(smtp.messages().size(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.msg_content")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select TimesOfCalls from ardena_user.callers where CallerNr=?"), {knownCaller}),
        QString::number(timesBefore.toInt() + 1));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.msnlogs where Email=2")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_client.msg_outbox where MsgSent=1")),
        QStringLiteral("2"));
}

// Another desk changes the caller while this call window is open and the
// operator types nothing: closing or sending asks nothing, the other desk's
// company stays and the call is counted once.
TEST_F(CallWindowClose, AnotherDesksChangeOfTheCallerSurvivesCloseAndSend)
{
    const QString smtpHost = qEnvironmentVariable("ARDENA_TEST_NET") + QStringLiteral(".23");
    fakes::FakeSmtpServer smtp(smtpHost, 25, fakes::FakeSmtpServer::Scenario::Normal);
    sql(QStringLiteral("update ardena_master.settings set SMTPServer=?, MailCopy=''"), {smtpHost});
    // Runs twice against the same caller: once ending by the close box, once by a send. Each run
    // first resets the company to 'Lee Consulting' and the count to 3.
    for (bool sending : {false, true}) {
        SCOPED_TRACE(sending ? "send" : "close box");
        sql(QStringLiteral("update ardena_user.callers set CallerComp='Lee Consulting', TimesOfCalls=3 "
                           "where CallerNr=?"),
            {knownCaller});
        QFile::remove(boxLog());
        auto desk = start({QStringLiteral("/forcecon"), msn, knownCaller});
        const QString window = windowOf(*desk);
        ASSERT_FALSE(window.isEmpty()) << "no call window";
        // Changed only after the window is open, as another desk would while this one shows the
        // caller.
        sql(QStringLiteral("update ardena_user.callers set CallerComp='Lee GmbH' where CallerNr=?"), {knownCaller});
        if (sending) {
            QProcess::execute(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
            QProcess::execute(QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+s")});
        } else {
            closeBox(window);
        }
        const bool ended = desk->waitForFinished(60000);
        if (!ended) {
            desk->kill();
            desk->waitForFinished();
        }
        ASSERT_TRUE(ended) << "the desk did not end";
        EXPECT_FALSE(boxes().contains("You have changed information about the caller")) << boxes().toStdString();
        // Both ways keep the other desk's company and the person and city already stored.
        // TimesOfCalls goes from 3 to 4, one count per call.
        EXPECT_EQ(scalar(QStringLiteral("select concat_ws('|', CallerComp, CallerPerson, CallerCity, TimesOfCalls) "
                                        "from ardena_user.callers where CallerNr=?"),
                      {knownCaller}),
            QStringLiteral("Lee GmbH|Ann Lee|Berlin|4"));
    }
    // The server serves both runs, so a single message in all means only one of the two endings
    // delivered mail.
    EXPECT_EQ(smtp.messages().size(), 1);
}
