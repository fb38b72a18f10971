// A desk while its own private MariaDB restarts or stays away: the send's records, and the ringing window.
#include "desk/core/SendMessage.h"
#include "desk/core/frmArdena.h"
#include "desk/mail/clsSendMail.h"
#include "platform/Clock.h"
#include "platform/gui/MessageBox.h"
#include "tests/desk/core/PrivateServerDesk.h"
#include "tests/desk/core/SendTestSupport.h"
#include "tests/fakes/smtp/FakeSmtpServer.h"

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
