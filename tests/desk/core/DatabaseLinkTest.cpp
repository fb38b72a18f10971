// A desk whose private MariaDB freezes (SIGSTOP) or restarts: no window hangs, no logon is lost.
#include "common/db/Error.h"
#include "desk/core/MasterUnlock.h"
#include "desk/core/PasswordChange.h"
#include "desk/core/SchemaUpgrade.h"
#include "desk/core/SendMessage.h"
#include "desk/core/frmArdena.h"
#include "desk/mail/clsSendMail.h"
#include "platform/gui/MessageBox.h"
#include "tests/desk/core/PrivateServerDesk.h"
#include "tests/desk/core/SendTestSupport.h"
#include "tests/fakes/db/StatementLossProxy.h"
#include "tests/fakes/smtp/FakeSmtpServer.h"
#include "tests/support/TimeBounds.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using test::TestDatabase;

namespace {

// The longest one statement may hold the window while the server is
// silent: its wait for the answer, then a new logon that gets none.
constexpr qint64 kStatementMs = db::Connection::DefaultStatementLimitMs + db::Connection::LogonLimitMs;

// Freezes the server for the scope (or lets the test freeze it later).
// Should the code under test never come back, the server is thawed after
// maxMs, so that the test fails instead of hanging.
class FrozenServer {
public:
    FrozenServer(test::PrivateMariaDb &server, int maxMs, bool now = true) : server_(server) {
        if (now)
            server_.Pause();
        watchdog_ = std::thread([this, maxMs] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::milliseconds(maxMs), [this] { return over_; }))
                server_.Resume();
        });
    }
    ~FrozenServer() {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        done_.notify_all();
        watchdog_.join();
        server_.Resume();
    }

private:
    test::PrivateMariaDb &server_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread watchdog_;
};

// Runs events until `done` holds or maxMs pass; notes the longest time the
// thread went without processing them (a 50 ms beat measures it).
struct EventRun {
    bool done;
    qint64 tookMs;
    qint64 longestPauseMs;
};
EventRun runEventsUntil(const std::function<bool()> &done, qint64 maxMs) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer beat;
    beat.setInterval(50);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    beat.start();
    while (!done() && clock.elapsed() < maxMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return {done(), clock.elapsed(), std::max(longest, clock.elapsed() - last)};
}

class DatabaseLinkTest : public PrivateServerDesk<23> {
protected:
    // The settings file names the proxy: a call window started now reaches the server through it.
    bool windowsLogOnThrough(const fakes::StatementLossProxy &proxy) {
        QFile ini(appData.iniPath());
        return ini.open(QIODevice::WriteOnly)
            && ini.write("[ardena]\r\nSQLServer=" + QByteArray::fromStdString(proxy.host()) + "\r\n") > 0;
    }
    static void expectOnlyConnectionErrorBoxes() {
        for (const auto &box : MessageBox::shown())
            EXPECT_TRUE(box.text.startsWith("Connection to MySQL server '" + host() + "' on port 3306 failed."))
                << box.text.toStdString();
    }
};

// The mail went out before the server froze: each of its records is
// either stored or named in the box as not stored. (It runs first: once a
// window has ended the program, the mail's socket wait returns at once.)
TEST_F(DatabaseLinkTest, ASendWhoseServerFreezesDuringDeliveryStoresOrReportsEachRecord) {
    const QString smtpHost = qEnvironmentVariable("ARDENA_TEST_NET") + ".24";
    fakes::FakeSmtpServer smtp(smtpHost, 0, fakes::FakeSmtpServer::Scenario::Normal);
    sql("update ardena_master.settings set SMTPServer=?, MailCopy=''", {smtpHost});
    SendInputs in = sendtest::BakerCall();
    in.msgType = {1, 0, 0, 0}; // the office only
    clsSendMail mail;
    sendtest::RecordingView view;
    FrozenServer frozen(*server, 180000, false);
    smtp.setBeforeGreeting([] { server->Pause(); });
    SendMessage send(
        mail, view,
        [&](int type, int langId, const QString &a, const QString &n) {
            return ExpandStoredMessage(in.call, type, langId, a, n);
        },
        [&](clsSendMail &m) {
            m.setSMTPPort(smtp.port());
            m.Send();
        },
        nullptr);
    EXPECT_TRUE(send.Send(in)); // the send ends: nothing is delivered twice
    server->Resume();
    EXPECT_EQ(smtp.messages().size(), 1);
    ASSERT_EQ(view.boxes.size(), 1u);
    const QString box = view.boxes[0].text;
    EXPECT_TRUE(box.startsWith("The message was delivered to: office@bakerandsons.example.org\r\n\r\n"
                               "These records could not be stored in the database:\r\n"))
        << box.toStdString();
    const struct {
        QString line;
        QString stored;
        db::Params params;
    } records[] = {
        {"- the log entry \"sent message to office@bakerandsons.example.org\"",
         "select count(*) from ardena_user.globallogs where LogEvent=?",
         {"sent message to office@bakerandsons.example.org"}},
        {"- the journal entry of the mail to office@bakerandsons.example.org",
         "select count(*) from ardena_client.msg_outbox where MsgSent=1 and MsgContentID=?", {send.lastMsgContentID}},
        {"- the call's statistics", "select count(*) from ardena_user.msnlogs where ComputerName='DESK-07' and Email=1",
         {}},
    };
    for (const auto &r : records) {
        SCOPED_TRACE(r.line.toStdString());
        if (box.contains(r.line + " (perhaps stored"))
            continue; // cut off on its way: either is right
        EXPECT_EQ(scalar(r.stored, r.params), box.contains(r.line + "\r\n") ? "0" : "1");
    }
}

// The mail is delivered and every record stored; then the server stalls as
// the answered row of the call is removed. The one box says that the mail
// went out and to whom, and names the end of the call as not recorded, so
// that nobody sends the message again.
TEST_F(DatabaseLinkTest, ASendWhoseEndOfCallStallsSaysTheMailWentOut) {
    const QString smtpHost = qEnvironmentVariable("ARDENA_TEST_NET") + ".24";
    fakes::FakeSmtpServer smtp(smtpHost, 25, fakes::FakeSmtpServer::Scenario::Normal);
    sql("update ardena_master.settings set SMTPServer=?, MailCopy=''", {smtpHost});
    sql("insert into ardena_user.activecalls (MSN, CallerNr, inc) values ('0301234501', '0307654321', 1)");
    fakes::StatementLossProxy proxy((qEnvironmentVariable("ARDENA_TEST_NET") + ".34").toStdString(),
        host().toStdString());
    ASSERT_TRUE(proxy.listening());
    ASSERT_TRUE(windowsLogOnThrough(proxy));
    frmArdena window;
    ASSERT_TRUE(window.Form_Load("/con 0301234501 0307654321"));
    QListWidget *mails = window.lstMessages[0];
    ASSERT_GE(mails->count(), 1);
    for (int i = 0; i < mails->count(); ++i)
        mails->item(i)->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
    window.lstMessages_Click(0);
    for (int type : {1, 2, 3})
        window.SetTypeBox(type, 0);
    {
        FrozenServer frozen(*server, 120000, false);
        proxy.loseNext("delete from `activecalls`", fakes::StatementLossProxy::Loss::Reply);
        std::thread freezer([&] {
            for (int i = 0; i < 12000 && !proxy.lost(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            server->Pause();
        });
        MessageBox::clear();
        window.cmdSend->click();
        freezer.join();
    }
    EXPECT_TRUE(window.Ended());
    EXPECT_EQ(smtp.messages().size(), 1);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    const QString box = MessageBox::shown().front().text;
    EXPECT_TRUE(box.startsWith("The message was delivered to: office@bakerandsons.example.org\r\n\r\n"
                               "These records could not be stored in the database:\r\n"
                               "- the end of this call: other desks may still show it as answered"))
        << box.toStdString();
    EXPECT_EQ(box.count("\r\n- "), 1) << box.toStdString();
    EXPECT_EQ(scalar("select count(*) from ardena_client.msg_outbox where MsgSent=1"), "1");
    dbConnection.Close();
}

// The server freezes as the note's insert goes out: the send waits for it
// once (the statement, then one logon to find out what became of it), says
// that the message may have been stored, and stores it once when the
// operator sends again.
TEST_F(DatabaseLinkTest, ASendWhoseNoteGoesUnansweredOnAFrozenServerWaitsOnce) {
    fakes::StatementLossProxy proxy((qEnvironmentVariable("ARDENA_TEST_NET") + ".33").toStdString(),
        host().toStdString());
    ASSERT_TRUE(proxy.listening());
    dbConnection.Open(QString::fromStdString(proxy.host()), "ardena_user", TestDatabase::userPassword(),
        "ardena_master");
    SendInputs in = sendtest::BakerCall();
    in.msgType = {0, 0, 0, 1}; // the printer, which this desk lacks
    clsSendMail mail;
    sendtest::RecordingView view;
    SendMessage send(
        mail, view,
        [&](int type, int langId, const QString &a, const QString &n) {
            return ExpandStoredMessage(in.call, type, langId, a, n);
        },
        [](clsSendMail &) {}, [](QString &) { return std::unique_ptr<PrintJob>(); });
    {
        FrozenServer frozen(*server, 120000, false);
        proxy.loseNext("insert into `msg_content`", fakes::StatementLossProxy::Loss::Reply);
        std::thread freezer([&] {
            for (int i = 0; i < 6000 && !proxy.lost(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            server->Pause();
        });
        QElapsedTimer took;
        took.start();
        EXPECT_FALSE(send.Send(in));
        RecordProperty("sendMs", int(took.elapsed()));
        EXPECT_TRUE(test::atMostOneWait(took.elapsed(), kStatementMs));
        freezer.join();
    }
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_TRUE(view.boxes[0].text.startsWith("The database did not confirm that the message was stored"))
        << view.boxes[0].text.toStdString();
    EXPECT_TRUE(send.Send(in));
    EXPECT_EQ(scalar("select count(*) from ardena_user.msg_content"), "1");
    EXPECT_EQ(scalar("select TimesOfCalls from ardena_user.callers where CallerNr='0307654321'"), "4");
}

// The ringing window ends by its 30 s time-out or, with the connection
// error, 15 s after its polls stopped reaching the server, whichever comes
// first, each at most one statement late; between polls it answers.
TEST_F(DatabaseLinkTest, ARingingDeskOnAFrozenServerEndsInTimeAndKeepsAnswering) {
    frmArdena window;
    ASSERT_TRUE(window.Form_Load("/inc 0301234501 0307654321"));
    // Promised: the 30 s time-out, one statement late at most.
    constexpr qint64 promisedMs = 30000 + kStatementMs;
    FrozenServer frozen(*server, int(test::hangGuardMs(promisedMs)));
    const EventRun run = runEventsUntil([&] { return window.Ended(); }, test::hangGuardMs(promisedMs));
    // The figures, in the XML report (--gtest_output=xml).
    RecordProperty("endedAfterMs", int(run.tookMs));
    RecordProperty("longestPauseMs", int(run.longestPauseMs));
    EXPECT_TRUE(run.done);
    EXPECT_TRUE(test::atMostOneWait(run.longestPauseMs, kStatementMs)) << "the window waited for more than a statement";
    expectOnlyConnectionErrorBoxes();
}

TEST_F(DatabaseLinkTest, ACallWindowOnAFrozenServerShowsTheConnectionErrorWithinTheLimit) {
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(QString()));
    ASSERT_GE(window.cmbCompname->count(), 2);
    FrozenServer frozen(*server, 60000);
    for (int pick : {1, 0}) { // the first action finds the connection lost, the next one logs on again
        SCOPED_TRACE(pick);
        MessageBox::clear();
        QElapsedTimer took;
        took.start();
        window.cmbCompname->setCurrentIndex(pick);
        window.cmbCompname_Click();
        RecordProperty(pick ? "firstActionMs" : "secondActionMs", int(took.elapsed()));
        EXPECT_TRUE(test::endedByItsLimit(took.elapsed(), db::Connection::DefaultStatementLimitMs, kStatementMs));
        EXPECT_EQ(MessageBox::shown().size(), 1u);
        expectOnlyConnectionErrorBoxes();
    }
}

// The close box or "Exit" while the server stalls: one statement waits on
// it, the window closes, and one box names what was not stored: the typed
// caller (the close box only) and the answered call. The proxy counts what
// the desk sends the frozen server; time only guards against a hang.
TEST_F(DatabaseLinkTest, ClosingOnAFrozenServerNamesWhatWasNotStored) {
    const QString endOfCall = "- the end of this call: other desks may still show it as answered\r\n\r\n";
    const struct {
        const char *name;
        bool viaExit;
        QString records;
    } cases[] = {
        {"close box", false,
            "- the caller 0307654321 (Company: Lee & Partner, Person: Ann Lee, City: Berlin) and this call's count\r\n"
                + endOfCall},
        {"Exit", true, endOfCall},
    };
    fakes::StatementLossProxy proxy((qEnvironmentVariable("ARDENA_TEST_NET") + ".34").toStdString(),
        host().toStdString());
    ASSERT_TRUE(proxy.listening());
    ASSERT_TRUE(windowsLogOnThrough(proxy));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sql("delete from ardena_user.activecalls");
        sql("insert into ardena_user.activecalls (MSN, CallerNr, inc) values ('0301234501', '0307654321', 1)");
        frmArdena window;
        ASSERT_TRUE(window.Form_Load("/con 0301234501 0307654321"));
        window.txtCallcomp->setText("Lee & Partner");
        {
            FrozenServer frozen(*server, 120000);
            MessageBox::clear();
            const int commandsBefore = proxy.commands(), connectionsBefore = proxy.connections();
            QElapsedTimer took;
            took.start();
            if (c.viaExit)
                window.mnuExit->trigger();
            else
                window.close();
            RecordProperty(c.viaExit ? "exitMs" : "closeMs", int(took.elapsed()));
            EXPECT_LT(took.elapsed(), test::hangGuardMs(kStatementMs));
            // One lost server costs the close one wait, not one for each record.
            EXPECT_EQ(proxy.commands() - commandsBefore, 1);
            EXPECT_EQ(proxy.connections() - connectionsBefore, 0);
        }
        EXPECT_TRUE(window.Ended());
        ASSERT_EQ(MessageBox::shown().size(), 2u);
        EXPECT_EQ(MessageBox::shown().front().text, "Are you sure you want to close the window without sending a message?");
        const QString box = MessageBox::shown().back().text;
        EXPECT_TRUE(box.startsWith("The call window was closed without sending a message.\r\n\r\n"
                                   "These records could not be stored in the database:\r\n"
                + c.records + "Database error: "))
            << box.toStdString();
        EXPECT_EQ(scalar("select concat_ws('|', CallerComp, TimesOfCalls) from ardena_user.callers where CallerNr=?",
                         {"0307654321"}),
                  "Lee Consulting|3");
        EXPECT_EQ(scalar("select count(*) from ardena_user.activecalls where con=1"), "1");
        dbConnection.Close();
    }
}

// The reconnect logs on with the logon in force: here the password that
// the desk itself has just set.
TEST_F(DatabaseLinkTest, AfterAPasswordChangeARestartedServerNeedsNoNewDesk) {
    MasterUnlock unlock([] { return QString(); });
    ASSERT_EQ(unlock.Run(TestDatabase::masterPassword()), MasterUnlock::Result::Unlocked);
    ASSERT_EQ(PasswordChange::Change("n3w'pw", "n3w'pw"), PasswordChange::Result::Changed);
    server->Restart();
    try {
        EXPECT_EQ(SchemaUpgrade::ReadVersion(), "2241");
    } catch (const db::Error &e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    EXPECT_EQ(dbConnection.User(), "ardena_master");
}

} // namespace
