// Tests of the send action against the real database: checks, note, caller, deliveries, events and rows.
#include "desk/core/SendMessage.h"

#include "desk/mail/clsSendMail.h"
#include "platform/Clock.h"
#include "tests/desk/core/SendTestSupport.h"
#include "tests/fakes/db/StatementLossProxy.h"
#include "tests/fakes/smtp/FakeSmtpServer.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using test::TestDatabase;
using sendtest::RecordingView;

namespace {

// One record per mail that the fake server callback is handed, copied from the mail object's
// getters before any outcome is signalled, so tests can check what the send set on each mail and
// in what order the mails went out.
struct MailSeen {
    QString recipient, displayName, subject, bcc, host, from, fromName, charSet, user, password;
    bool html = false, auth = false;
};

// Each test starts from freshly started demo data with the demo call as input; CallerDataDbTest
// reuses all of this. The global dbConnection that the send uses is closed after every test.
class SendMessageDbTest : public testing::Test {
protected:
    // restart must run before the input is reset, so that the desk, its settings and the recording
    // lists are in place when a test changes the input.
    void SetUp() override {
        restart();
        in = sendtest::BakerCall();
    }
    // The demo data and the desk as SetUp leaves them, for each case of a table.
    void restart() {
        sendtest::StartDesk();
        // Points the desk's SMTP host at the test network's .4 address. The delivery test expects
        // this host on each mail, and FakeSmtpServer listens on the same address in the
        // lost-answer test.
        root("update ardena_master.settings set SMTPServer=?", {qEnvironmentVariable("ARDENA_TEST_NET") + ".4"});
        // Both lists are cleared here because several tests call restart once per table case, and
        // each case reads seen and view.boxes from index 0.
        seen.clear();
        view.boxes.clear();
    }
    // What one send of the Baker call to the office leaves: one mail, one
    // note, the caller counted once.
    void expectSentOnce() {
        // The demo caller starts with TimesOfCalls 3, as RefusesWithoutClientOrType shows, so 4
        // means exactly one count for however many Send attempts came before.
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_EQ(scalar("select count(*) from ardena_user.msg_content"), "1");
        EXPECT_EQ(scalar("select TimesOfCalls from ardena_user.callers where CallerNr='0307654321'"), "4");
    }
    // Closes the shared connection so that the next test, or restartThrough, opens it anew.
    void TearDown() override { dbConnection.Close(); }
    // The desk as restart leaves it, its connection through the proxy.
    static std::string lossProxyHost() { return (qEnvironmentVariable("ARDENA_TEST_NET") + ".31").toStdString(); }
    // Reopens dbConnection on the proxy's host, so every statement and reply between the desk and
    // the server passes through the proxy. The proxy can then drop a chosen statement or its
    // reply.
    void restartThrough(const fakes::StatementLossProxy &proxy) {
        restart();
        dbConnection.Open(QString::fromStdString(proxy.host()), "ardena_user", TestDatabase::userPassword(),
            "ardena_master");
    }

    // A send whose COMMIT is lost while the server takes no new logon: it
    // says the note may have been stored. Then the server takes logons again.
    void sendLosingTheCommit(fakes::StatementLossProxy &proxy, SendMessage &send, fakes::StatementLossProxy::Loss loss) {
        // The proxy has to be listening before restartThrough, or the Open inside it has nothing
        // to connect to.
        ASSERT_TRUE(proxy.listening());
        restartThrough(proxy);
        in.msgType = {1, 0, 0, 0};
        proxy.loseNext("commit", loss);
        // Refusing new logons keeps the desk from reconnecting to check whether the note was
        // committed, so Send can only report that the note may have been stored and returns false.
        proxy.refuseNew(true);
        EXPECT_FALSE(send.Send(in));
        // lost() confirms the proxy actually dropped the commit, so the false result comes from
        // the lost commit and not from some earlier failure.
        ASSERT_TRUE(proxy.lost());
        // Logons are allowed again so that the caller's next Send can reconnect and look the note
        // up.
        proxy.refuseNew(false);
    }

    // Uses its own root connection for each call, apart from the desk's session, so the setup and
    // the table renames it makes are not part of the desk's transactions.
    static void root(const QString &sql, const db::Params &params = {}) {
        db::Connection c;
        TestDatabase::connectRoot(c);
        c.Execute(sql, params);
    }
    static QString scalar(const QString &sql) { return TestDatabase::scalar(sql); }

    // Answers each mail as the server would: refused for addresses listed in
    // refuse, no event at all for those in silent, accepted otherwise.
    SendMessage::SendMail server() {
        return [this](clsSendMail &m) {
            // The record is taken before duringSend runs and before any outcome signal, so a
            // nested Send started from the hook cannot change its order.
            seen.push_back({m.Recipient(), m.RecipientDisplayName(), m.Subject(), m.BccRecipient(), m.SMTPHost(),
                m.from(), m.FromDisplayName(), m.CharSet(), m.Username(), m.Password(), m.AsHTML(),
                m.UseAuthentication()});
            // Runs while a mail is in flight. The delivery test uses it to click Send again during
            // delivery.
            if (duringSend)
                duringSend();
            if (refuse.contains(m.Recipient()))
                emit m.SendFailed("550 mailbox unavailable\r\n");   // each text ends with CR LF
            else if (!silent.contains(m.Recipient())) {
                // Progress 100 comes before success; the delivery test expects the last progress
                // entry to be {100, " 100"}.
                emit m.Progress(100);
                emit m.SendSuccesful();
            }
        };
    }
    SendMessage::Expand expander() {
        // Reads in.call through this on every call, not when the lambda is made, so a test's
        // changes to in.call after the SendMessage is built still reach the expansion.
        return [this](int type, int langId, const QString &a, const QString &n) {
            return ExpandStoredMessage(in.call, type, langId, a, n);
        };
    }
    SendMessage::OpenPrinter noPrinter() {
        // An empty job stands for a missing printer; the printer test expects "Printer error: no
        // default printer" for it.
        return [](QString &) { return std::unique_ptr<PrintJob>(); };
    }

    // The input of each Send, SaveForLater and UpdateCallerData call; tests change it between
    // calls.
    SendInputs in;
    // Records the boxes, questions, dialog steps, progress and running flags the send shows, and
    // answers questions from its answers list.
    RecordingView view;
    clsSendMail mail;
    std::vector<MailSeen> seen;
    // Recipient addresses that server() refuses, and those it leaves without any outcome.
    QStringList refuse, silent;
    // Empty unless a test sets it; server() calls it for each mail it is handed.
    std::function<void()> duringSend;
};

// Both checks must fail before anything touches the database: after both cases no mail, note or
// log row exists and the caller count is still 3.
TEST_F(SendMessageDbTest, RefusesWithoutClientOrTypeAndStoresNothing) {
    struct Case {
        int client;
        std::array<int, 4> types;
        QString title, text;
    } cases[] = {{-1, {1, 0, 0, 0}, "Ardena II", "No client selected!"},
        {0, {0, 0, 0, 0}, "Warnung!", "Please select a recipient!"}};
    for (const Case &c : cases) {
        // A new SendMessage per case, so state left from the first refusal cannot affect the
        // second.
        SendMessage send(mail, view, expander(), server(), noPrinter());
        in.clientIndex = c.client;
        in.msgType = c.types;
        // Cleared per case so that index 0 is this case's only box.
        view.boxes.clear();
        EXPECT_FALSE(send.Send(in));
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].title, c.title);
        EXPECT_EQ(view.boxes[0].text, c.text);
        EXPECT_EQ(view.boxes[0].icon, SendView::Icon::None);
    }
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(scalar("select count(*) from ardena_user.msg_content"), "0");
    EXPECT_EQ(scalar("select count(*) from ardena_user.msnlogs"), "0");
    EXPECT_EQ(scalar("select TimesOfCalls from ardena_user.callers where CallerNr='0307654321'"), "3");
}

// Two mails, one refused, plus an SMS. One failure must not stop the recipients after it, and each
// outcome lands in the dialog, the outbox, the global log and the counts.
TEST_F(SendMessageDbTest, DeliversEveryTickedRecipientAndRecordsEachOutcome) {
    // Turns on SMTP authentication; each mail must then carry auth with user u and password p.
    root("update ardena_master.settings set SMTPAuthentification=1, SMTPAuthUser='u', SMTPAuthPass='p'");
    in.msgType = {2, 1, 0, 0};
    in.recipients[0][1].ticked = true;
    // An extra mail address left unticked; seen holding exactly three mails shows it was skipped.
    in.recipients[0].push_back({"Night desk", "night@bakerandsons.example.org", false});
    in.recipients[1][0].ticked = true;
    // Refuses the second address, so the failure falls between two successes and the SMS after it
    // must still go out.
    refuse << "tom.baker@bakerandsons.example.org";
    SendMessage send(mail, view, expander(), server(), noPrinter());
    // Starts true so that a hook that never ran fails the check instead of passing it.
    bool secondSend = true;
    // Calls Send again from inside the first delivery; it must return false without starting a
    // second run.
    duringSend = [&] { secondSend = send.Send(in); };

    ASSERT_TRUE(send.Send(in));
    EXPECT_FALSE(secondSend) << "a click while delivering must not start another send";
    // Running was set once at the start and cleared once at the end; the nested call toggled
    // neither.
    EXPECT_EQ(view.running, (std::vector<bool>{true, false}));

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].recipient, "office@bakerandsons.example.org");
    EXPECT_EQ(seen[0].displayName, "Office");
    EXPECT_EQ(seen[0].subject, "Call for Baker & Sons Plumbing from Ann Lee (Lee Consulting)");
    EXPECT_EQ(seen[0].bcc, "archive@example.org");
    EXPECT_EQ(seen[0].host, qEnvironmentVariable("ARDENA_TEST_NET") + ".4");
    EXPECT_EQ(seen[0].from, "desk@example.org");
    EXPECT_EQ(seen[0].fromName, "Ardena answering service");
    // Compared in upper case so that only the character set, not its spelling case, is checked.
    EXPECT_EQ(seen[0].charSet.toUpper(), "ISO-8859-1");
    EXPECT_TRUE(seen[0].auth);
    EXPECT_EQ(seen[0].user, "u");
    EXPECT_EQ(seen[0].password, "p");
    EXPECT_EQ(seen[1].recipient, "tom.baker@bakerandsons.example.org");
    EXPECT_EQ(seen[2].recipient, "491701112233@sms.example.net");
    // MsgAdr ends as the last delivered SMS target, the number without the gateway's domain.
    EXPECT_EQ(send.MsgAdr, "491701112233");

    // Only the refusal produces a box; successes show up as the dialog's "Mail sent OK!" status.
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].title, "SMTP Error");
    EXPECT_EQ(view.boxes[0].text, "SMTP error: 550 mailbox unavailable");
    EXPECT_EQ(view.boxes[0].icon, SendView::Icon::Information);
    // Each recipient gets show and hide. Only delivered ones get a status in between, and the SMS
    // is shown by its number rather than its gateway address.
    EXPECT_EQ(view.dialog, (QStringList{"show:Sending message to office@bakerandsons.example.org",
                               "status:Mail sent OK!", "hide",
                               "show:Sending message to tom.baker@bakerandsons.example.org", "hide",
                               "show:Sending message to 491701112233", "status:Mail sent OK!", "hide"}));
    EXPECT_EQ(view.progress.back(), (std::pair<int, QString>{100, " 100"}));

    // lastMsgContentID must be the newest note's ID, and every outbox row of this send refers to
    // it.
    const QString id = scalar("select max(ID) from ardena_user.msg_content");
    EXPECT_EQ(QString::number(send.lastMsgContentID), id);
    // MessageType is 0 for mail and 1 for SMS. The refused mail stays MsgSent 0 with zero date and
    // time, while delivered rows carry both.
    EXPECT_EQ(scalar("select group_concat(concat_ws('|', MsgContentID, MessageType, Recipient, RecipientDisplayName, "
                     "MsgSent, DateSent <> '0000-00-00', TimeSent <> '00:00:00') order by ID separator '\n') "
                     "from ardena_client.msg_outbox"),
        id + "|0|office@bakerandsons.example.org|Office|1|1|1\n" + id
            + "|0|tom.baker@bakerandsons.example.org|Tom Baker|0|0|0\n" + id
            + "|1|491701112233@sms.example.net|Tom Baker (mobile)|1|1|1");
    // Level 1 for each delivery and level 2 for the refusal, each with the desk's MSN and the
    // caller's number, in delivery order.
    EXPECT_EQ(scalar("select group_concat(concat_ws('|', LogLevel, LogEvent, MSN, CallerNr) separator '\n') "
                     "from ardena_user.globallogs"),
        "1|sent message to office@bakerandsons.example.org|0301234501|0307654321\n"
        "2|SMTP error: 550 mailbox unavailable|0301234501|0307654321\n"
        "1|sent message to 491701112233|0301234501|0307654321");
    // Print not ticked and every list holding entries: all three counts, no Print.
    EXPECT_EQ(scalar("select concat_ws('|', MSN, Email, SMS, Fax, Print <=> default(Print), UserInitials, UserName, "
                     "ComputerName) from ardena_user.msnlogs"),
        "0301234501|2|1|0|1|JD|jdoe|DESK-07");
    // The note keeps the call's company, caller, city, language and texts as taken from the demo
    // call.
    EXPECT_EQ(scalar("select concat_ws('|', MSN, CompName, CallerNr, CallerComp, CallerPerson, CallerCity, LangID, "
                     "YouveBeen, TheCaller, EmailOrTel, CallerInfos) from ardena_user.msg_content"),
        "0301234501|Baker & Sons Plumbing|0307654321|Lee Consulting|Ann Lee|Berlin|1|called|asks for a call "
        "back|ann@lee.example.org|About the boiler");
}

// With no outcome Send still returns true. The dialog is hidden without a status, the outbox row
// stays unsent and nothing is logged.
TEST_F(SendMessageDbTest, ASendWithoutOutcomeHidesTheDialogAndStaysUnsent) {
    in.msgType = {1, 0, 0, 0};
    silent << "office@bakerandsons.example.org";
    SendMessage send(mail, view, expander(), server(), noPrinter());
    ASSERT_TRUE(send.Send(in));
    EXPECT_EQ(view.dialog, (QStringList{"show:Sending message to office@bakerandsons.example.org", "hide"}));
    EXPECT_EQ(scalar("select MsgSent from ardena_client.msg_outbox"), "0");
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs"), "0");
}

// The mail server had the whole mail when its answer was lost: the box and
// the log say it may have been delivered and to whom, and its journal row
// stays unsent with a note saying so, so that nobody sends it twice unasked.
TEST_F(SendMessageDbTest, AMailWhoseAnswerWasLostMayHaveBeenDelivered) {
    // Must exist before the real mail class runs; the existing comment gives the reason.
    QtTestApp(); // the mail class's socket runs on the event loop
    using Scenario = fakes::FakeSmtpServer::Scenario;
    struct Case {
        const char *name;
        Scenario scenario;
        QString failure;
    } cases[] = {
        {"silent-after-message", Scenario::SilentAfterMessage,
         "No answer to the end of the message: the whole message was sent, but the SMTP Host did not confirm it in "
         "time."},
        {"closed-after-message", Scenario::CloseAfterMessage,
         "Connection closed after the end of the message: the whole message was sent, but the SMTP Host did not "
         "confirm it."},
        {"reset-after-part-of-the-data", Scenario::ResetInData,
         "Connection closed after the end of the message: the whole message was sent, but the SMTP Host did not "
         "confirm it."},
        {"flood-as-the-final-reply", Scenario::FloodAsFinalReply,
         "Reply too long: The SMTP Host sent a reply line over 512 bytes or a reply over 64 KB\r\n"
         "The whole message was sent, but the SMTP Host did not confirm it."},
    };
    // Each scenario starts from restarted demo data with its own fake server, so outbox and log
    // rows from one case cannot meet the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        in.msgType = {1, 0, 0, 0};
        fakes::FakeSmtpServer smtp(qEnvironmentVariable("ARDENA_TEST_NET") + ".4", 0, c.scenario);
        // The real mail class delivers here: the callback points it at the fake server's port and
        // calls its Send itself.
        SendMessage send(mail, view, expander(), [&](clsSendMail &m) {
            m.setSMTPPort(smtp.port());
            // A 3 second timeout keeps the silent scenario short while still ending it as a
            // missing confirmation.
            m.setMessageTimeout(3);
            m.Send();
        }, noPrinter());
        ASSERT_TRUE(send.Send(in));
        // The fake server records no complete message when the connection is reset in the data,
        // but one for the other three scenarios.
        ASSERT_EQ(smtp.messages().size(), c.scenario == Scenario::ResetInData ? 0 : 1);

        // The text names the recipient and the BCC address, since both may have received the mail.
        const QString text = "SMTP error: " + c.failure
            + " The mail may have been delivered to office@bakerandsons.example.org, archive@example.org; check with "
              "them before sending it again.";
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].title, "SMTP Error");
        EXPECT_EQ(view.boxes[0].text, text);
        // The log entry carries the same text as the box, at level 2.
        EXPECT_EQ(scalar("select concat_ws('|', LogLevel, LogEvent) from ardena_user.globallogs"), "2|" + text);
        // The row stays unsent with a zero date, and MsgNote records why, so a later send is not
        // taken as a first delivery.
        EXPECT_EQ(scalar("select concat_ws('|', MsgSent, DateSent, MsgNote) from ardena_client.msg_outbox"),
            "0|0000-00-00|may have been delivered: the SMTP Host did not confirm it");
    }
}

// The expansion decides HTML (a typed value may open the text): the mail class
// follows its verdict, not the text's first sign.
TEST_F(SendMessageDbTest, HtmlAsTheExpansionDecides) {
    in.msgType = {1, 0, 0, 0};
    // All mails get the same body, which begins with a tag. The fourth field of ExpandedMessage is
    // true only for addresses that begin with "office", so the two mails must differ in their HTML
    // flag.
    SendMessage send(mail, view, [](int, int, const QString &a, const QString &) {
        return ExpandedMessage{a, "s", "<b>typed</b> <p>x</p>", a.startsWith("office")};
    }, server(), noPrinter());
    in.recipients[0][1].ticked = true;
    ASSERT_TRUE(send.Send(in));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].html);
    EXPECT_FALSE(seen[1].html);
}

// With print as the only type and no printer, Send still returns true; the failure goes to a box
// and a level 2 log entry.
TEST_F(SendMessageDbTest, APrinterFailureIsShownLoggedAndTheSendGoesOn) {
    in.msgType = {0, 0, 0, 1};
    SendMessage send(mail, view, expander(), server(), noPrinter());
    ASSERT_TRUE(send.Send(in));
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "Printer error: no default printer");
    EXPECT_EQ(scalar("select concat_ws('|', LogLevel, LogEvent) from ardena_user.globallogs"),
        "2|Printer error: no default printer");
    // The print row is MessageType 3 and stays unsent with a zero date.
    EXPECT_EQ(scalar("select concat_ws('|', MessageType, MsgSent, DateSent) from ardena_client.msg_outbox"),
        "3|0|0000-00-00");
    EXPECT_EQ(scalar("select concat_ws('|', Email, SMS, Fax, Print) from ardena_user.msnlogs"), "1|0|0|1");
}

// The clock is fixed at 09:30:00.100 and the call began at 09:28:59.900. Only 60.2 seconds passed,
// but counted from 09:28:59 to 09:30:00 on whole seconds the duration is 61. The log and note
// times drop the milliseconds and read 09:30:00.
TEST_F(SendMessageDbTest, UnwrittenCountsForEmptyListsAndDurationFromTheClientChoice) {
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0, 100)));
    ScopedClock useIt(clock);
    in.msgType = {0, 0, 0, 1};
    // Emptied SMS and fax lists leave those counts at the table defaults. The mail list still
    // holds its first entry, now unticked, so Email is written as 0.
    in.recipients[1].clear();
    in.recipients[2].clear();
    in.recipients[0][0].ticked = false;
    in.callStartTime = QDateTime(QDate(2026, 3, 2), QTime(9, 28, 59, 900)); // 61 second boundaries
    SendMessage send(mail, view, expander(), server(), noPrinter());
    ASSERT_TRUE(send.Send(in));
    // SMS and Fax keep the table's defaults: not written as a count.
    EXPECT_EQ(scalar("select concat_ws('|', Email, SMS <=> default(SMS), Fax <=> default(Fax), Print, Duration, "
                     "LogDate, LogTime) from ardena_user.msnlogs"),
        "0|1|1|1|61|2026-03-02|09:30:00");
    EXPECT_EQ(scalar("select concat_ws('|', ContentDate, ContentTime) from ardena_user.msg_content"),
        "2026-03-02|09:30:00");
}

// A database failure before anything goes out leaves every row as it was:
// Send again stores one note and counts the caller once.
TEST_F(SendMessageDbTest, FailureBeforeDeliveryLeavesNoRowsAndSendAgainCountsOnce) {
    struct Case {
        const char *name, *table;
    } cases[] = {{"mail settings unreadable", "ardena_master.settings"},
        {"caller not recordable after the note", "ardena_user.callers"}};
    in.msgType = {1, 0, 0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        SendMessage send(mail, view, expander(), server(), noPrinter());
        root(QStringLiteral("rename table %1 to %1_away").arg(QString::fromLatin1(c.table)));
        EXPECT_FALSE(send.Send(in));
        root(QStringLiteral("rename table %1_away to %1").arg(QString::fromLatin1(c.table)));
        ASSERT_EQ(view.boxes.size(), 1u);
        // The streamed text shows the actual box when the prefix does not match.
        EXPECT_TRUE(view.boxes[0].text.startsWith("Database error: ")) << view.boxes[0].text.toStdString();
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(scalar("select count(*) from ardena_user.msg_content"), "0");
        EXPECT_EQ(scalar("select TimesOfCalls from ardena_user.callers where CallerNr='0307654321'"), "3");

        // Once the tables are back, Send stores one note, counts the caller once and writes one
        // msnlogs row, so the failed attempt left no msnlogs row behind.
        ASSERT_TRUE(send.Send(in));
        expectSentOnce();
        EXPECT_EQ(scalar("select count(*) from ardena_user.msnlogs"), "1");
    }
}

// The reply to the send's COMMIT is lost. The desk ends the old session,
// then looks for its note: stored, it goes out; not stored, the box says so
// and Send again stores it; not yet known, the box says it may have been
// stored and Send again looks first. One note, one count, one mail.
TEST_F(SendMessageDbTest, ALostCommitReplyNeverStoresTheNoteOrTheCountTwice) {
    using Loss = fakes::StatementLossProxy::Loss;
    // Each case loses one statement or its reply and may keep the server from taking new logons. A
    // first send that fails must leave nothing mailed, and the Send after it must succeed.
    struct Case {
        const char *name;
        const char *statement;
        Loss loss;
        bool serverUnreachable; // no new connection until the operator sends again
        bool firstSendDelivers;
        const char *box; // the first send's box begins with it
    } cases[] = {
        {"reply lost, committed", "commit", Loss::Reply, false, true, ""},
        {"commit lost, not committed", "commit", Loss::Statement, false, false, "Database error: MySQL error 2013"},
        {"reply lost, server unreachable", "commit", Loss::Reply, true, false,
            "The database did not confirm that the message was stored: it may have been stored."},
        // The old session holds what it changed until it ends: Send again
        // must not wait on it.
        {"note's reply lost", "insert into `msg_content`", Loss::Reply, false, false,
            "Database error: MySQL error 2013"},
        {"caller's reply lost", "update `callers`", Loss::Reply, false, false, "Database error: MySQL error 2013"},
    };
    in.msgType = {1, 0, 0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new proxy per case, so nothing armed in an earlier case can carry over.
        fakes::StatementLossProxy proxy(lossProxyHost(), TestDatabase::host().toStdString());
        ASSERT_TRUE(proxy.listening());
        restartThrough(proxy);
        // Arms the proxy for the next statement that begins with this text. Statement drops the
        // statement itself, so the server never runs it; Reply lets it run and drops only the
        // answer.
        proxy.loseNext(c.statement, c.loss);
        proxy.refuseNew(c.serverUnreachable); // the desk's own connection goes on
        SendMessage send(mail, view, expander(), server(), noPrinter());
        EXPECT_EQ(send.Send(in), c.firstSendDelivers);
        EXPECT_TRUE(proxy.lost());
        if (c.firstSendDelivers) {
            EXPECT_TRUE(view.boxes.empty());
        } else {
            ASSERT_EQ(view.boxes.size(), 1u);
            EXPECT_TRUE(view.boxes[0].text.startsWith(c.box)) << view.boxes[0].text.toStdString();
            EXPECT_TRUE(seen.empty());
            proxy.refuseNew(false);
            // Logons are allowed again and the operator sends again; this attempt must store or
            // find the note and deliver it.
            ASSERT_TRUE(send.Send(in));
        }
        expectSentOnce();
        // Exactly one outbox row points at the single stored note, so neither attempt added a
        // second delivery for it.
        EXPECT_EQ(scalar("select count(*) from ardena_client.msg_outbox where MsgContentID=(select ID from "
                         "ardena_user.msg_content)"),
            "1");
        // Closed here because the next case reopens the connection through its own proxy, and this
        // proxy ends with the loop body.
        dbConnection.Close();
    }
}

// The COMMIT never reached the server, whose restart ended the old session
// and then gave the note's ID to another desk's note: that note is not
// taken for this one, which is stored and sent once.
TEST_F(SendMessageDbTest, AnotherDesksNoteUnderTheLostNotesIdIsNotTakenForIt) {
    fakes::StatementLossProxy proxy(lossProxyHost(), TestDatabase::host().toStdString());
    SendMessage send(mail, view, expander(), server(), noPrinter());
    // The commit statement itself is dropped, so the note was never committed, but
    // lastMsgContentID already holds the ID its insert was given.
    ASSERT_NO_FATAL_FAILURE(sendLosingTheCommit(proxy, send, fakes::StatementLossProxy::Loss::Statement));
    const std::int32_t lostId = send.lastMsgContentID;
    ASSERT_GT(lostId, 0);
    // Kills every session of the desk's user, ending the old session whose insert was never
    // committed, so that ID is free for another desk.
    for (const QString &id : TestDatabase::scalar("select group_concat(ID) from information_schema.processlist "
                                                  "where User='ardena_user'").split(','))
        root("kill connection " + id);
    // Another desk's note, with a different MSN, takes the lost note's ID.
    root("insert into ardena_user.msg_content (ID, MSN, ContentDate, ContentTime) values (?, '0301234502', "
         "curdate(), curtime())", {lostId});
    // The send must not treat that row as its own note. It stores a new note under a new ID, with
    // one row for this desk's MSN, one count and one outbox row.
    ASSERT_TRUE(send.Send(in));
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_NE(send.lastMsgContentID, lostId);
    EXPECT_EQ(scalar("select count(*) from ardena_user.msg_content where MSN='0301234501'"), "1");
    EXPECT_EQ(scalar("select TimesOfCalls from ardena_user.callers where CallerNr='0307654321'"), "4");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_client.msg_outbox where MsgContentID=?",
                  {send.lastMsgContentID}),
        "1");
    dbConnection.Close();
}

// The look-up finds the note stored, then the send fails before anything
// went out: the box says the note is stored, and Send again sends it once.
TEST_F(SendMessageDbTest, ANoteFoundStoredIsNamedSoWhenTheSendThenFails) {
    fakes::StatementLossProxy proxy(lossProxyHost(), TestDatabase::host().toStdString());
    SendMessage send(mail, view, expander(), server(), noPrinter());
    // Only the commit's reply is lost, so the note was committed while the box said it may have
    // been stored.
    ASSERT_NO_FATAL_FAILURE(sendLosingTheCommit(proxy, send, fakes::StatementLossProxy::Loss::Reply));
    // With the settings table missing, the next Send finds the stored note and then fails before
    // any mail goes out.
    root("rename table ardena_master.settings to ardena_master.settings_away");
    // Cleared so that index 0 is the second attempt's box, not the first one's.
    view.boxes.clear();
    EXPECT_FALSE(send.Send(in));
    root("rename table ardena_master.settings_away to ardena_master.settings");
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_TRUE(view.boxes[0].text.endsWith("\r\n\r\nThe message was stored, but nothing has been sent. Send it again "
                                            "once the database answers: it is not stored again."))
        << view.boxes[0].text.toStdString();
    EXPECT_TRUE(seen.empty());
    // With settings restored, the found note is sent once and not stored again: one note, count 4.
    ASSERT_TRUE(send.Send(in));
    expectSentOnce();
    dbConnection.Close();
}

// "Save for later use" whose answer is lost: the desk ends the old session
// and looks for the note, as the send does; saving again never stores it twice.
TEST_F(SendMessageDbTest, ALostSaveForLaterReplyNeverStoresTheNoteTwice) {
    using Loss = fakes::StatementLossProxy::Loss;
    // The same losses as the send test, with SaveForLater. Only replies are lost, so each
    // statement reaches the server.
    struct Case {
        const char *name;
        const char *statement;
        bool serverUnreachable;
        bool firstSaveConfirmed;
        const char *box;
    } cases[] = {
        {"commit's reply lost, committed", "commit", false, true, ""},
        {"note's reply lost", "insert into `msg_content`", false, false, "Database error: MySQL error 2013"},
        {"commit's reply lost, server unreachable", "commit", true, false,
            "The database did not confirm that the message was saved: it may have been saved."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fakes::StatementLossProxy proxy(lossProxyHost(), TestDatabase::host().toStdString());
        ASSERT_TRUE(proxy.listening());
        restartThrough(proxy);
        proxy.loseNext(c.statement, Loss::Reply);
        proxy.refuseNew(c.serverUnreachable);
        SendMessage send(mail, view, expander(), server(), noPrinter());
        EXPECT_EQ(send.SaveForLater(in), c.firstSaveConfirmed);
        EXPECT_TRUE(proxy.lost());
        if (!c.firstSaveConfirmed) {
            ASSERT_EQ(view.boxes.size(), 1u);
            EXPECT_TRUE(view.boxes[0].text.startsWith(c.box)) << view.boxes[0].text.toStdString();
            proxy.refuseNew(false);
            // The second save succeeds without a new box, since the size stays 1.
            EXPECT_TRUE(send.SaveForLater(in));
            EXPECT_EQ(view.boxes.size(), 1u);
        } else {
            EXPECT_TRUE(view.boxes.empty());
        }
        // One note whichever reply was lost: the later save found the earlier note instead of
        // storing it again.
        EXPECT_EQ(scalar("select count(*) from ardena_user.msg_content"), "1");
        dbConnection.Close();
    }
}

class CallerDataDbTest : public SendMessageDbTest {
protected:
    // Reads one caller row as company, person, city and count joined by |, for the given number.
    QString caller(const QString &nr) {
        return scalar("select concat_ws('|', CallerComp, CallerPerson, CallerCity, TimesOfCalls) from "
                      "ardena_user.callers where CallerNr='" + nr + "'");
    }
};

// Unchanged details ask nothing and raise the count from 3 to 4.
TEST_F(CallerDataDbTest, KnownCallerUnchangedCountsWithoutAQuestion) {
    SendMessage send(mail, view, expander(), server(), noPrinter());
    send.UpdateCallerData(in);
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(caller("0307654321"), "Lee Consulting|Ann Lee|Berlin|4");
}

TEST_F(CallerDataDbTest, ChangedCallerAsksAndKeepsOrSavesByTheAnswer) {
    in.call.callerCompany = "Lee & Partner";
    in.call.callerCity = "Potsdam";
    const QString question = "Warnung|You have changed information about the caller.\r\n"
                             "Do you want to save this information?\r\n\r\n"
                             "Company: Lee Consulting --> Lee & Partner\r\n"
                             "Person: Ann Lee --> Ann Lee\r\n"
                             "City: Berlin --> Potsdam";
    SendMessage send(mail, view, expander(), server(), noPrinter());
    // Answers are used in order: No to the first question and Yes to the second.
    view.answers = {false, true};
    send.UpdateCallerData(in);
    // No keeps the stored details, but the call is still counted: 3 to 4.
    EXPECT_EQ(caller("0307654321"), "Lee Consulting|Ann Lee|Berlin|4");
    send.UpdateCallerData(in);
    // Yes writes the typed company and city and counts again: 4 to 5.
    EXPECT_EQ(caller("0307654321"), "Lee & Partner|Ann Lee|Potsdam|5");
    // Both questions are the same: after No the stored row still differs from what was typed. The
    // person line shows even though it did not change.
    EXPECT_EQ(view.questions, (std::vector<QString>{question, question}));
}

// Another desk changes the caller after this window read it: only what the
// operator typed over is offered and written, the other desk's values stay,
// and the count is raised once. Both the send and the close box record it.
TEST_F(CallerDataDbTest, AnotherDesksChangeIsNeverWrittenBack) {
    // The question with the person unchanged.
    const auto question = [](const char *company, const char *city) {
        // Builds the expected question from given company and city lines; the person line is
        // always unchanged.
        return QStringLiteral("Warnung|You have changed information about the caller.\r\n"
                              "Do you want to save this information?\r\n\r\nCompany: %1\r\n"
                              "Person: Ann Lee --> Ann Lee\r\nCity: %2")
            .arg(QString::fromUtf8(company), QString::fromUtf8(city));
    };
    struct Case {
        const char *name;
        QString typedCompany;   // the operator's company box; the rest as read
        const char *otherDesk;  // what another desk stored meanwhile
        QString question;       // empty: none
        const char *row;
    } cases[] = {
        {"nothing typed, company changed elsewhere", "Lee Consulting", "CallerComp='Lee GmbH'", "",
            "Lee GmbH|Ann Lee|Berlin|4"},
        {"company typed, city changed elsewhere", "Lee & Partner", "CallerCity='Hamburg'",
            question("Lee Consulting --> Lee & Partner", "Hamburg --> Hamburg"),
            "Lee & Partner|Ann Lee|Hamburg|4"},
        {"company typed, company changed elsewhere", "Lee & Partner", "CallerComp='Lee GmbH'",
            question("Lee GmbH --> Lee & Partner", "Berlin --> Berlin"),
            "Lee & Partner|Ann Lee|Berlin|4"},
        {"the same typed elsewhere", "Lee & Partner", "CallerComp='Lee & Partner'", "",
            "Lee & Partner|Ann Lee|Berlin|4"},
        {"only the case typed over", "LEE CONSULTING", "CallerCity='Hamburg'",
            question("Lee Consulting --> LEE CONSULTING", "Hamburg --> Hamburg"),
            "LEE CONSULTING|Ann Lee|Hamburg|4"},
    };
    // Each table case runs once through UpdateCallerData and once through Send, and both must
    // write the same row and ask the same question.
    for (bool sending : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(sending ? "send: " : "close box: ") + c.name);
            sendtest::StartDesk();
            view.questions.clear();
            in.msgType = {0, 0, 0, 1};
            // The row as the window read it. Fields typed differently from it count as the
            // operator's changes; the others are treated as untouched.
            in.callerAsRead = CallerRow{"Lee Consulting", "Ann Lee", "Berlin"};
            in.call.callerCompany = c.typedCompany;
            // Another desk's change, written before this desk asks or writes anything.
            root(QStringLiteral("update ardena_user.callers set %1 where CallerNr='0307654321'")
                     .arg(QString::fromLatin1(c.otherDesk)));
            SendMessage send(mail, view, expander(), server(), noPrinter());
            if (sending)
                ASSERT_TRUE(send.Send(in));
            else
                send.UpdateCallerData(in);
            // An empty question in a case means none may be asked; every other case expects
            // exactly one.
            EXPECT_EQ(view.questions, c.question.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.question});
            // Each row ends with count 4: the call is counted once, whatever was asked or written.
            EXPECT_EQ(caller("0307654321"), c.row);
        }
    }
}

// The row changes while the question is on screen: no transaction or lock
// holds the other desk up, the operator is told and asked again with the
// details now stored, and both desks' counts are kept.
TEST_F(CallerDataDbTest, ARowChangedWhileTheQuestionIsOpenIsShownAndAskedAgain) {
    for (bool sending : {false, true}) {
        SCOPED_TRACE(sending ? "send" : "close box");
        sendtest::StartDesk();
        view.questions.clear();
        view.boxes.clear();
        in.msgType = {1, 0, 0, 0};
        in.callerAsRead = CallerRow{"Lee Consulting", "Ann Lee", "Berlin"};
        in.call.callerCompany = "Lee & Partner";
        int asked = 0;
        QString openTransactions;
        view.duringQuestion = [&] {
            // Only the first question starts the other desk's change, so the second question sees
            // the row as it is then.
            if (asked++ > 0)
                return;
            // Zero open InnoDB transactions while the question is on screen shows the desk holds
            // nothing open that the other desk's update could wait on.
            openTransactions = scalar("select count(*) from information_schema.innodb_trx");
            db::Connection other;
            TestDatabase::connectRoot(other);
            // The update waits at most 2 seconds for a lock.
            other.Execute("set session innodb_lock_wait_timeout=2");
            other.Execute("update ardena_user.callers set CallerComp='Lee GmbH', TimesOfCalls=TimesOfCalls+1 "
                          "where CallerNr='0307654321'");
        };
        SendMessage send(mail, view, expander(), server(), noPrinter());
        if (sending)
            ASSERT_TRUE(send.Send(in));
        else
            send.UpdateCallerData(in);
        view.duringQuestion = nullptr;
        EXPECT_EQ(openTransactions, "0");
        ASSERT_EQ(view.questions.size(), 2u);
        // The second question shows the other desk's company as the stored value.
        EXPECT_TRUE(view.questions[1].contains("Company: Lee GmbH --> Lee & Partner\r\n"))
            << view.questions[1].toStdString();
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].text,
            "Another desk has changed this caller's details in the meantime.\r\nPlease check them again.");
        // The count goes 3, then 4 from the other desk, then 5 from this desk; the typed company
        // is written, and the other desk's change is what the box tells the operator about.
        EXPECT_EQ(caller("0307654321"), "Lee & Partner|Ann Lee|Berlin|5");
        // Only the send stores a note; the close box only updates the caller.
        EXPECT_EQ(scalar("select count(*) from ardena_user.msg_content"), sending ? "1" : "0");
    }
}

// Answered No while another desk changes the row, and a number another desk
// added after the window found none: the stored details stay, counted once.
TEST_F(CallerDataDbTest, NoAndANumberAddedElsewhereKeepTheStoredDetails) {
    SendMessage send(mail, view, expander(), server(), noPrinter());
    in.callerAsRead = CallerRow{"Lee Consulting", "Ann Lee", "Berlin"};
    in.call.callerCity = "Potsdam";
    // One No answer; meanwhile another desk changes the person.
    view.answers = {false};
    view.duringQuestion = [] {
        db::Connection other;
        TestDatabase::connectRoot(other);
        other.Execute("update ardena_user.callers set CallerPerson='Ann Lee-Berg' where CallerNr='0307654321'");
    };
    send.UpdateCallerData(in);
    view.duringQuestion = nullptr;
    // No keeps the company and city and leaves the other desk's person, with the count raised once
    // to 4.
    EXPECT_EQ(caller("0307654321"), "Lee Consulting|Ann Lee-Berg|Berlin|4");

    // The window found no row for this number, so callerAsRead and the typed call data are empty.
    in.param2 = "0305550009";
    in.callerAsRead = CallerRow{};
    in.call = {};
    // Another desk adds the number after the window's look-up, with count 1.
    root("insert into ardena_user.callers (CallerNr, CallerComp, CallerPerson, CallerCity, TimesOfCalls) "
         "values ('0305550009', 'Acme', 'Al Acme', 'Ulm', 1)");
    view.questions.clear();
    send.UpdateCallerData(in);
    EXPECT_TRUE(view.questions.empty());
    // No question is asked, and the stored details stay, counted once: 2. A duplicate row would
    // show in group_concat as a second entry.
    EXPECT_EQ(scalar("select group_concat(concat_ws('|', CallerComp, CallerPerson, CallerCity, TimesOfCalls)) "
                     "from ardena_user.callers where CallerNr='0305550009'"),
        "Acme|Al Acme|Ulm|2");
}

TEST_F(CallerDataDbTest, NewNumberIsAddedAsDataAndAManualCallLeavesCallersAlone) {
    SendMessage send(mail, view, expander(), server(), noPrinter());
    // A number with a quote and SQL words in it; it must be stored as plain data.
    const QString odd = "0'; delete from callers; --";
    in.param2 = odd;
    send.UpdateCallerData(in);
    // One new row joins the existing callers, giving 3; the lookup by the same text finds it with
    // count 1.
    EXPECT_EQ(scalar("select count(*) from ardena_user.callers"), "3");
    EXPECT_EQ(scalar("select TimesOfCalls from ardena_user.callers where CallerNr=\"0'; delete from callers; --\""),
        "1");

    in.param2.clear();
    // A manual call: no caller number and no existing row, with print as the only type.
    in.callerNrExists = false;
    in.msgType = {0, 0, 0, 1};
    ASSERT_TRUE(send.Send(in));
    EXPECT_EQ(scalar("select count(*) from ardena_user.callers"), "3");
    // Callers still number 3, so Send added no row. concat returns NULL if any part is NULL, so
    // "[]" shows the note's CallerNr is an empty string and not NULL.
    EXPECT_EQ(scalar("select concat('[', CallerNr, ']') from ardena_user.msg_content"), "[]");
}

} // namespace
