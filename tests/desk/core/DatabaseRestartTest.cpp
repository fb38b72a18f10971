// A desk while its own private MariaDB restarts or stays away: the send's records, and the ringing window.
#include "common/db/Error.h"
#include "desk/core/PasswordChange.h"
#include "desk/core/SendMessage.h"
#include "desk/core/frmArdena.h"
#include "desk/mail/clsSendMail.h"
#include "platform/Clock.h"
#include "platform/gui/MessageBox.h"
#include "tests/desk/core/PrivateServerDesk.h"
#include "tests/desk/core/SendTestSupport.h"
#include "tests/fakes/db/StatementLossProxy.h"
#include "tests/fakes/smtp/FakeSmtpServer.h"
#include "tests/support/WaitUntil.h"

#include <optional>
#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

using DatabaseRestartTest = PrivateServerDesk<21>;

// The send of the call window against a scripted mail server whose
// greeting waits until `beforeGreeting` has run.
class RestartDuringSend : public DatabaseRestartTest {
protected:
    void SetUp() override {
        DatabaseRestartTest::SetUp();
        const QString smtpHost = qEnvironmentVariable("ARDENA_TEST_NET") + ".22";
        smtp.emplace(smtpHost, 0, fakes::FakeSmtpServer::Scenario::Normal);
        sql("update ardena_master.settings set SMTPServer=?, MailCopy=''", {smtpHost});
        in = sendtest::BakerCall();
        in.msgType = {1, 0, 0, 0}; // the office only
    }
    bool send() {
        SendMessage send(
            mail, view,
            [this](int type, int langId, const QString &a, const QString &n) {
                return ExpandStoredMessage(in.call, type, langId, a, n);
            },
            [this](clsSendMail &m) {
                m.setSMTPPort(smtp->port());
                m.Send();
            },
            nullptr);
        const bool ended = send.Send(in);
        contentId = send.lastMsgContentID;
        return ended;
    }
    QString records() {
        return scalar("select concat((select count(*) from ardena_client.msg_outbox where MsgSent=1 and MsgContentID=?),"
                      " '/', (select count(*) from ardena_user.msnlogs where ComputerName='DESK-07' and Email=1), '/',"
                      " (select count(*) from ardena_user.globallogs where LogEvent=?))",
                      {contentId, "sent message to office@bakerandsons.example.org"});
    }

    std::optional<fakes::FakeSmtpServer> smtp;
    SendInputs in;
    clsSendMail mail;
    sendtest::RecordingView view;
    std::int32_t contentId = 0;
};

TEST_F(RestartDuringSend, AllRecordsOfTheDeliveredMailAreWrittenAfterTheRestart) {
    smtp->setBeforeGreeting([] { server->Restart(); });
    ASSERT_TRUE(send()); // the send ends: the window closes
    EXPECT_TRUE(view.boxes.empty()) << view.boxes.front().title.toStdString() << ": "
                                    << view.boxes.front().text.toStdString();
    EXPECT_EQ(smtp->messages().size(), 1);
    EXPECT_GT(contentId, 0);
    EXPECT_EQ(records(), "1/1/1");
}

TEST_F(RestartDuringSend, AServerStillAwayIsReportedWithTheServedRecipientsAndTheSendEnds) {
    smtp->setBeforeGreeting([] { server->Stop(); });
    ASSERT_TRUE(send()); // the send ends: nothing can be delivered twice
    EXPECT_EQ(smtp->messages().size(), 1);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].title, "Ardena II");
    const QString text = view.boxes[0].text;
    EXPECT_TRUE(text.startsWith("The message was delivered to: office@bakerandsons.example.org\r\n\r\n"
                                "These records could not be stored in the database:\r\n"
                                "- the log entry \"sent message to office@bakerandsons.example.org\"\r\n"
                                "- the journal entry of the mail to office@bakerandsons.example.org\r\n"
                                "- the call's statistics\r\n\r\n"
                                "Database error: MySQL error 2003"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("SMTP"));
    server->Start();
    EXPECT_GT(contentId, 0); // the note was stored before the mail went out
    EXPECT_EQ(scalar("select count(*) from ardena_user.msg_content where ID=?", {contentId}), "1");
    EXPECT_EQ(records(), "0/0/0");
}

TEST_F(RestartDuringSend, ARestartBeforeTheSendNeedsNoNewDesk) {
    server->Restart();
    ASSERT_TRUE(send());
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(smtp->messages().size(), 1);
    EXPECT_EQ(records(), "1/1/1");
}

// The desk reaches its server through a proxy that loses one answer. While
// the desk waits for it, the server restarts (once the statement took
// effect, if it is to) and hands the desk's next logon the lost session's
// number, as a restarted server hands out low numbers again.
class RestartWithTheLostNumber : public RestartDuringSend {
protected:
    void SetUp() override {
        RestartDuringSend::SetUp();
        ASSERT_TRUE(proxy.listening());
        tookEffect = nullptr;
        restarted = false;
        view.boxes.clear();
        // Numbers above those a restarted server hands its own threads.
        for (db::Connection c; c.ServerConnectionId() < 50;)
            c.Open(host(), "ardena_user", TestDatabase::userPassword());
    }
    void TearDown() override {
        dbConnection.SetWhileWaiting({});
        RestartDuringSend::TearDown();
    }
    void logOnThroughProxy(const QString &user, const QString &password) {
        dbConnection.Open(QString::fromStdString(proxy.host()), user, password, "ardena_master");
        lost = dbConnection.ServerConnectionId();
        dbConnection.SetWhileWaiting([this] {
            if (restarted || !proxy.lost())
                return true;
            restarted = true;
            if (tookEffect) {
                EXPECT_TRUE(test::waitUntil(tookEffect, 60000)) << "the lost statement never took effect";
            }
            server->Restart();
            givesNextLogon(lost);
            return true;
        });
    }
    // Logs on until the server's next logon gets id.
    static void givesNextLogon(std::uint64_t id) {
        for (db::Connection c; c.ServerConnectionId() + 1 < id;)
            c.Open(host(), "ardena_user", TestDatabase::userPassword());
    }

    fakes::StatementLossProxy proxy{(qEnvironmentVariable("ARDENA_TEST_NET") + ".35").toStdString(),
        host().toStdString()};
    std::function<bool()> tookEffect; // the lost statement was carried out
    std::uint64_t lost = 0;
    bool restarted = false;
};

// The send's COMMIT went through, its answer was lost to the restart: the
// look-up finds the note, the mail goes out once and the caller counts once;
// "Save for later use" finds its note the same way.
TEST_F(RestartWithTheLostNumber, TheLookUpFindsTheStoredNoteAndTheDeskGoesOn) {
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "save for later" : "send");
        TearDown();
        SetUp();
        logOnThroughProxy("ardena_user", TestDatabase::userPassword());
        tookEffect = [] { return scalar("select count(*) from ardena_user.msg_content") == "1"; };
        proxy.loseNext("commit", fakes::StatementLossProxy::Loss::Reply);
        if (saving) {
            SendMessage logic(mail, view, nullptr, nullptr, nullptr);
            EXPECT_TRUE(logic.SaveForLater(in));
        } else {
            EXPECT_TRUE(send());
            EXPECT_EQ(smtp->messages().size(), 1);
            EXPECT_EQ(records(), "1/1/1");
        }
        ASSERT_TRUE(restarted);
        ASSERT_EQ(dbConnection.ServerConnectionId(), lost) << "the new logon did not get the lost session's number";
        EXPECT_TRUE(view.boxes.empty()) << view.boxes.front().text.toStdString();
        EXPECT_EQ(scalar("select count(*) from ardena_user.msg_content"), "1");
        EXPECT_EQ(scalar("select TimesOfCalls from ardena_user.callers where CallerNr='0307654321'"),
            saving ? "3" : "4");
    }
}

// The master password change whose answer was lost to the restart: a logon
// with the old password tells whether it took, whatever number it gets.
TEST_F(RestartWithTheLostNumber, ThePasswordChangeTellsWhatTheServerDid) {
    using Loss = fakes::StatementLossProxy::Loss;
    const QString typed = "n3w'pw";
    const auto logsOnWith = [](const QString &password) {
        db::Connection c;
        try {
            c.Open(host(), "ardena_master", password);
            return true;
        } catch (const db::Error &) {
            return false;
        }
    };
    const struct {
        const char *name;
        Loss loss;
        PasswordChange::Result result;
    } cases[] = {
        {"statement lost, not changed", Loss::Statement, PasswordChange::Result::Refused},
        {"reply lost, changed", Loss::Reply, PasswordChange::Result::Changed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        logOnThroughProxy("ardena_master", TestDatabase::masterPassword());
        const bool changes = c.result == PasswordChange::Result::Changed;
        if (changes)
            tookEffect = [&] { return logsOnWith(typed); };
        proxy.loseNext("set password", c.loss);
        QString reason;
        EXPECT_EQ(PasswordChange::Change(typed, typed, &reason), c.result) << reason.toStdString();
        ASSERT_TRUE(restarted);
        EXPECT_EQ(logsOnWith(typed), changes);
        EXPECT_EQ(logsOnWith(TestDatabase::masterPassword()), !changes);
        dbConnection.SelectDB("ardena_user");
        EXPECT_NO_THROW(dbConnection.Execute("update globallogs set LogLevel=LogLevel"));
    }
}

// The ringing window on a manual clock: each advance of 500 ms is one poll.
class RestartWhileRinging : public DatabaseRestartTest {
protected:
    QString ringingRows() {
        return scalar("select count(*) from ardena_user.activecalls where MSN=? and CallerNr=? and inc=1", {msn, caller});
    }
    const QString msn = "0301234501";
    const QString caller = "0307654321";
    ManualClock clock;
    ScopedClock useClock{clock};
};

TEST_F(RestartWhileRinging, TheDeskGoesOnRingingAndEndsWhenItsRowIsDeleted) {
    frmArdena window;
    ASSERT_TRUE(window.Form_Load("/inc " + msn + " " + caller));
    ASSERT_EQ(ringingRows(), "1");
    server->Restart();
    clock.advance(500);
    EXPECT_FALSE(window.Ended());
    server->Stop();
    clock.advance(3000); // six polls without a server
    EXPECT_FALSE(window.Ended());
    server->Start();
    clock.advance(500);
    EXPECT_FALSE(window.Ended());
    EXPECT_EQ(ringingRows(), "1");
    sql("delete from ardena_user.activecalls"); // "/end" of another desk
    clock.advance(500);
    EXPECT_TRUE(window.Ended());
    EXPECT_TRUE(MessageBox::shown().empty()) << MessageBox::shown().front().text.toStdString();
}

TEST_F(RestartWhileRinging, AServerThatStaysAwayEndsTheDeskWithTheErrorAndLeavesTheRow) {
    frmArdena window;
    ASSERT_TRUE(window.Form_Load("/inc " + msn + " " + caller));
    server->Stop();
    qint64 polled = 0;
    while (!window.Ended() && polled < 29000) {
        clock.advance(500);
        polled += 500;
    }
    EXPECT_TRUE(window.Ended());
    EXPECT_GE(polled, 15000);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_TRUE(MessageBox::shown()[0].text.startsWith("Connection to MySQL server '" + host() + "' on port 3306 failed."));
    server->Start();
    EXPECT_EQ(ringingRows(), "1");
}

} // namespace
