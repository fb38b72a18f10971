// The SMTP dialogue against a scripted server: events in order, error paths, one SendFailed each.
#include "desk/mail/MimeEncoders.h"
#include "tests/desk/mail/MailTestSupport.h"
#include "tests/desk/mail/PrivateResolver.h"
#include "tests/fakes/smtp/FakeSmtpServer.h"
#include "tests/support/TimeBounds.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

using fakes::FakeSmtpServer;
using Scenario = FakeSmtpServer::Scenario;
using namespace mailtest;

namespace {

const QString kTimeout = "Timeout occurred: The SMTP Host did not respond to the request\r\n";
const QString kUnexpected = "Unexpected reply: The SMTP Host sent a reply no command asked for: ";

QStringList AfterFailure(const QStringList &lines)
{
    const qsizetype at = lines.indexOf(QRegularExpression("SendFailed: .*", QRegularExpression::DotMatchesEverythingOption));
    return at < 0 ? QStringList{} : lines.mid(at + 1).filter(QRegularExpression("^(Status|Send)"));
}

// What the driver printed, and its figures.
struct DriverRun {
    QStringList lines;
    qint64 peakKb = -1, cpuMs = -1, elapsedMs = -1;
    QStringList starting(const QString &prefix) const { return lines.filter(QRegularExpression("^" + QRegularExpression::escape(prefix))); }
    // The statuses and outcomes after the one SendFailed.
    QStringList afterFailure() const { return AfterFailure(lines); }
};

DriverRun runDriver(const QStringList &args)
{
    QProcess p;
    // Under AddressSanitizer freed blocks wait in a quarantine of up to
    // 256 MB before reuse: the peak would count them, not what the driver holds.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/mailDriver", QStringList{"--peak"} + args);
    EXPECT_TRUE(p.waitForFinished(180000));
    DriverRun run;
    run.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString all = run.lines.join('\n');
    const auto figure = [&](const char *pattern) {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(all);
        EXPECT_TRUE(m.hasMatch()) << pattern << "\n" << all.toStdString();
        return m.captured(1).toLongLong();
    };
    run.peakKb = figure("Peak memory: (\\d+) kB");
    run.cpuMs = figure("CPU time: (\\d+) ms");
    run.elapsedMs = figure("Elapsed time: (\\d+) ms");
    return run;
}

class SendMailFake : public testing::Test {
protected:
    void start(Scenario s) { server.emplace(testAddress(4), 0, s); }
    // The driver's words that aim it at the fake with a plain message ready.
    QStringList driverArgs() const
    {
        return {"SMTPHost=" + testAddress(4), "SMTPPort=" + QString::number(server->port()), "ConnectTimeout=20",
                "MessageTimeout=20", "from=desk@example.com", "Recipient=client@example.com", "Subject=s", "Message=m"};
    }
    // A mail object aimed at the fake, with a plain message ready.
    void prepare(clsSendMail &m)
    {
        // Waits end with the reply; a loaded machine may take seconds to give it.
        m.setConnectTimeout(20);
        m.setMessageTimeout(20);
        m.setSMTPHost(testAddress(4));
        m.setSMTPPort(server->port());
        m.setFrom("desk@example.com");
        m.setRecipient("client@example.com");
        m.setSubject("Call for you");
        m.setMessage("Please call back.");
    }
    // An attachment of so many bytes, beside the plain message.
    void attach(clsSendMail &m, int bytes)
    {
        writeFile(files.filePath("big.bin"), QByteArray(bytes, 'x'));
        m.setAttachment(files.filePath("big.bin"));
    }
    void prepareLogin(clsSendMail &m)
    {
        prepare(m);
        m.setUseAuthentication(true);
        m.setUsername("user");
        m.setPassword("s3cret-pass");
    }
    QStringList commands() const
    {
        QStringList verbs;
        for (const QString &line : server->transcript())
            verbs << line.section(' ', 0, 0);
        return verbs;
    }
    TempHives hives;
    QTemporaryDir files;
    std::optional<FakeSmtpServer> server;
};

} // namespace

TEST_F(SendMailFake, PlainSendEventsInOrder)
{
    start(Scenario::Normal);
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.Send();
    const QString host = testAddress(4);
    // Progress rises while the message goes out and ends at 100 before the last steps.
    const QStringList progress = log.starting("Progress: ");
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), "Progress: 100");
    EXPECT_EQ(log.lines.lastIndexOf("Progress: 100") + 1, log.lines.indexOf("Status: Transmission Complete..."))
        << log.lines.join('\n').toStdString();
    QStringList without = log.lines;
    without.removeIf([](const QString &l) { return l.startsWith("Progress: "); });
    EXPECT_EQ(without, (QStringList{"Status: Connecting to SMTP Server (" + host + ")...",
                                    "Status: Initializing Communications...",
                                    "Status: Sending Sender Information...",
                                    "Status: Sending Recipient Information...",
                                    "Status: Sending Message...",
                                    "Status: Transmission Complete...",
                                    "Status: Closing Connection...",
                                    "SendSuccesful"}));
    EXPECT_EQ(server->transcript(), (QStringList{"EHLO example.com", "MAIL FROM: <desk@example.com>",
                                                 "RCPT TO: <client@example.com>", "DATA", "QUIT"}));
    ASSERT_EQ(server->messages().size(), 1);
    EXPECT_TRUE(server->messages()[0].contains("Subject: Call for you\r\n"));
    EXPECT_TRUE(server->messages()[0].contains("\r\nPlease call back.\r\n"));
}

// On the wire every line that starts with "." has one more, whatever wrote
// it, and no line passes 1000 bytes with its CR LF.
TEST_F(SendMailFake, WireLinesAreStuffedOnceAndShort)
{
    start(Scenario::Normal);
    QTemporaryDir dir;
    writeFile(dir.filePath("f.bin"), QByteArray(45 + 14, 'x'));   // the last UU line starts with "."
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setCharSet("UTF-8");
    m.setEncodeType(1);
    m.setMessage(".a\n..b\n" + QString::fromUtf8("Grüße ").repeated(400) + "\n." + QString(1500, 'y'));
    m.setAttachment(dir.filePath("f.bin"));
    m.Send();
    ASSERT_EQ(log.lines.last(), "SendSuccesful");
    ASSERT_EQ(server->messages().size(), 1);
    const QByteArray wire = server->messages()[0];
    EXPECT_TRUE(wire.contains("\r\n\r\n..a\r\n...b\r\n")) << wire.left(600).constData();
    const QList<QByteArray> lines = wire.split('\n');
    const qsizetype begin = lines.indexOf("begin 600 f.bin\r");
    ASSERT_GT(begin, 0);
    EXPECT_TRUE(lines[begin + 1].startsWith('M'));
    EXPECT_TRUE(lines[begin + 2].startsWith("..") && !lines[begin + 2].startsWith("...")) << lines[begin + 2].constData();
    EXPECT_TRUE(wire.contains("\r\n..yyy"));
    for (const QByteArray &line : lines)
        EXPECT_LE(line.size() + 1, 1000);
}

TEST_F(SendMailFake, AuthLoginAnswersOneLineEachAndKeepsThePasswordOutOfEvents)
{
    start(Scenario::SplitReplies);   // a greeting of two lines, the EHLO lines and every reply arrive in pieces
    clsSendMail m;
    EventLog log(m);
    prepareLogin(m);
    m.setCcRecipient("cc@example.com");
    m.setBccRecipient(" bcc@example.com");
    m.Send();
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    EXPECT_TRUE(log.lines.contains("Status: Sending Login Authentication..."));
    EXPECT_TRUE(log.lines.contains("Status: Host Login OK!"));
    EXPECT_EQ(server->transcript().mid(0, 7),
              (QStringList{"EHLO example.com", "AUTH LOGIN", "dXNlcg==", "czNjcmV0LXBhc3M=",
                           "MAIL FROM: <desk@example.com>", "RCPT TO: <client@example.com>",
                           "RCPT TO: <cc@example.com>"}));
    EXPECT_EQ(server->transcript()[7], "RCPT TO: <bcc@example.com>");
    for (const QString &l : log.lines)
        EXPECT_FALSE(l.contains("s3cret") || l.contains("czNjcmV0")) << l.toStdString();
}

TEST_F(SendMailFake, EmptyUserNameSendsAnEmptyLine)
{
    start(Scenario::Normal);
    clsSendMail m;
    prepare(m);
    m.setUseAuthentication(true);
    m.Send();
    EXPECT_EQ(server->transcript().mid(1, 3), (QStringList{"AUTH LOGIN", "", ""}));
}

// A refused MAIL FROM fails the send and nothing more is sent but QUIT, its
// text read as the server wrote it, UTF-8 or Windows-1252; a refused QUIT
// after the message was taken leaves the send successful, its one outcome.
TEST_F(SendMailFake, RefusedMailFromOrQuit)
{
    struct Row {
        const char *name;
        Scenario scenario;
        QString outcome;
        QStringList commands;
    } rows[] = {
        {"mail-from", Scenario::RefuseMailFrom, "SendFailed: 550 5.7.1 Sender refused\r\n", {"EHLO", "MAIL", "QUIT"}},
        {"mail-from-utf8", Scenario::RefuseMailFromUtf8,
         QString::fromUtf8("SendFailed: 550 5.7.1 Absender abgelehnt: Grüße\r\n"), {"EHLO", "MAIL", "QUIT"}},
        {"mail-from-windows-1252", Scenario::RefuseMailFromLatin,
         QString::fromUtf8("SendFailed: 550 5.7.1 Absender abgelehnt: Grüße\r\n"), {"EHLO", "MAIL", "QUIT"}},
        {"quit", Scenario::QuitRefused, "SendSuccesful", {"EHLO", "MAIL", "RCPT", "DATA", "QUIT"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        start(row.scenario);
        clsSendMail m;
        EventLog log(m);
        prepare(m);
        m.Send();
        EXPECT_EQ(log.starting("Send"), QStringList{row.outcome});
        EXPECT_EQ(commands(), row.commands);
        EXPECT_TRUE(m.errorList().isEmpty());
    }
}

TEST_F(SendMailFake, AuthRefusedAndAuthSilentFailOnce)
{
    for (Scenario s : {Scenario::AuthRefused, Scenario::AuthSilent}) {
        start(s);
        clsSendMail m;
        EventLog log(m);
        prepare(m);
        m.setUseAuthentication(true);
        m.setUsername("user");
        m.setPassword("wrong");
        if (s == Scenario::AuthSilent)
            m.setMessageTimeout(3);
        m.Send();
        const QStringList failed = log.starting("SendFailed");
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed[0], s == Scenario::AuthRefused
                                 ? "SendFailed: 535 5.7.8 Authentication credentials invalid\r\n"
                                 : "SendFailed: " + kTimeout);
        if (s == Scenario::AuthSilent) {
            EXPECT_TRUE(log.lines.contains("Status: Host Login Failed!"));
        }
        EXPECT_FALSE(commands().contains("MAIL"));
    }
}

TEST_F(SendMailFake, SilenceTimesOut)
{
    start(Scenario::SilentAtMail);
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setMessageTimeout(3);
    QElapsedTimer t;
    t.start();
    m.Send();
    EXPECT_TRUE(test::endedByItsLimit(t.elapsed(), 3000));
    EXPECT_EQ(log.starting("SendFailed"), QStringList{"SendFailed: " + kTimeout});
}

TEST_F(SendMailFake, NoGreetingTimesOut)
{
    start(Scenario::Silent);
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setConnectTimeout(1);
    m.Send();
    EXPECT_EQ(log.starting("SendFailed"), QStringList{"SendFailed: " + kTimeout});
}

TEST_F(SendMailFake, MessageTimeoutZeroFailsOnce)
{
    start(Scenario::Normal);
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setMessageTimeout(0);
    m.Send();
    EXPECT_EQ(log.starting("SendFailed"), QStringList{"SendFailed: " + kTimeout});
    EXPECT_TRUE(log.starting("SendSuccesful").isEmpty());
}

TEST_F(SendMailFake, DroppedDuringData)
{
    start(Scenario::DropDuringData);
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    attach(m, 300000);
    m.Send();
    EXPECT_EQ(log.starting("SendFailed").size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(log.starting("SendSuccesful").isEmpty());
}

// The whole message, its end included, reached the server and no answer
// accepted or refused it: the send fails as "may have been delivered",
// naming every recipient, never as a failure before the message, and never
// claims that the server received it. A server that closes, resets after
// reading a piece, floods or answers oddly is noticed at once; a silent one
// when MessageTimeout has passed since it took the last byte.
TEST_F(SendMailFake, LostAnswerToTheMessageSaysItMayHaveBeenDelivered)
{
    const QString tooLong = "Reply too long: The SMTP Host sent a reply line over 512 bytes or a reply over 64 KB\r\n";
    struct Row {
        const char *name;
        Scenario scenario;
        int timeout;
        QString failure;
        int stored; // messages the server kept
    } rows[] = {
        {"closed-after-message", Scenario::CloseAfterMessage, 60,
         "Connection closed after the end of the message: the whole message was sent, but the SMTP Host did not "
         "confirm it.", 1},
        {"silent-after-message", Scenario::SilentAfterMessage, 3,
         "No answer to the end of the message: the whole message was sent, but the SMTP Host did not confirm it in "
         "time.", 1},
        {"reset-after-part-of-the-data", Scenario::ResetInData, 60,
         "Connection closed after the end of the message: the whole message was sent, but the SMTP Host did not "
         "confirm it.", 0},
        {"flood-as-the-final-reply", Scenario::FloodAsFinalReply, 60,
         tooLong + "The whole message was sent, but the SMTP Host did not confirm it.", 1},
        {"odd-final-reply", Scenario::OddFinalReply, 60,
         "Unexpected answer to the end of the message: the whole message was sent, but the SMTP Host did not "
         "confirm it: xyz queued maybe.", 1},
        {"go-ahead-as-the-final-reply", Scenario::GoAheadFinalReply, 60,
         "Unexpected answer to the end of the message: the whole message was sent, but the SMTP Host did not "
         "confirm it: 354 go ahead.", 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        start(row.scenario);
        clsSendMail m;
        EventLog log(m);
        prepare(m);
        m.setRecipient("client@example.com;boss@example.com");
        m.setBccRecipient("copy@example.com");
        m.setMessageTimeout(row.timeout);
        QElapsedTimer t;
        t.start();
        m.Send();
        const qint64 took = t.elapsed();
        EXPECT_EQ(log.starting("Send"),
                  QStringList{"SendFailed: " + row.failure + " The mail may have been delivered to client@example.com, "
                              "boss@example.com, copy@example.com; check with them before sending it again.\r\n"});
        EXPECT_FALSE(log.lines.join('\n').contains("received"));
        EXPECT_TRUE(m.MayHaveBeenDelivered());
        EXPECT_EQ(server->messages().size(), row.stored);
        EXPECT_FALSE(log.lines.contains("Status: Transmission Complete..."));
        if (row.scenario == Scenario::SilentAfterMessage)
            EXPECT_TRUE(test::endedByItsLimit(took, m.MessageTimeout() * 1000));
        else
            EXPECT_TRUE(test::endedBeforeItsLimit(took, m.MessageTimeout() * 1000));
    }
}

// A whole refusal of the message is a plain failure: nothing was delivered.
TEST_F(SendMailFake, ARefusalOfTheWholeMessageIsAPlainFailure)
{
    start(Scenario::RefuseMessage);
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.Send();
    EXPECT_EQ(log.starting("Send"), QStringList{"SendFailed: 554 5.7.1 Message refused\r\n"});
    EXPECT_FALSE(m.MayHaveBeenDelivered());
}

// The server stops reading once the end of the message has left the program
// and stays silent past MessageTimeout: the send fails as a time-out, and
// the end the server never acknowledged must not reach it afterwards, or it
// would take a mail reported as not sent.
TEST_F(SendMailFake, AServerThatStalledNeverGetsTheEndOfAFailedMessage)
{
    start(Scenario::StallThenTake);
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    attach(m, 30000);   // the systems of both sides hold all of it
    m.setMessageTimeout(2);
    m.Send();
    EXPECT_EQ(log.starting("Send"), QStringList{"SendFailed: " + kTimeout});
    EXPECT_FALSE(m.MayHaveBeenDelivered());
    server->resumeReading();
    ASSERT_TRUE(test::waitUntil([&] { return server->ended() == 1; }));
    EXPECT_TRUE(server->messages().isEmpty());
    EXPECT_FALSE(server->transcript().contains("QUIT"));
}

// A server that goes away before it has taken the end of the message cannot
// have it: the send is a plain failure, safe to repeat, noticed at once. It
// goes on DATA, or while most of the message, its end included, still waits
// in the program or unacknowledged.
TEST_F(SendMailFake, ServerGoneBeforeTakingTheEndIsAPlainFailure)
{
    const struct {
        const char *name;
        Scenario scenario;
        int attachmentBytes;
    } rows[] = {
        {"closed at DATA", Scenario::CloseAtData, 0},
        {"gone during the message", Scenario::StallInData, 100000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        start(row.scenario);
        clsSendMail m;
        EventLog log(m);
        prepare(m);
        if (row.attachmentBytes > 0)
            attach(m, row.attachmentBytes);
        m.setMessageTimeout(60);
        // Near the end of the handing over, a server that stopped reading ends the connection.
        QObject::connect(&m, &clsSendMail::Progress, &log.context, [&](int percent) {
            if (percent == 100)
                server->endClient();
        });
        QElapsedTimer t;
        t.start();
        m.Send();
        EXPECT_TRUE(test::endedBeforeItsLimit(t.elapsed(), m.MessageTimeout() * 1000));
        EXPECT_EQ(log.starting("Send"),
                  QStringList{"SendFailed: Connection closed: The SMTP Host closed the connection\r\n"});
        EXPECT_FALSE(m.MayHaveBeenDelivered());
        EXPECT_TRUE(server->messages().isEmpty());
    }
}

TEST_F(SendMailFake, RefusedConnection)
{
    start(Scenario::Normal);
    const int port = server->port();
    server.reset();   // nothing listens there now
    clsSendMail m;
    EventLog log(m);
    m.setSMTPHost(testAddress(4));
    m.setSMTPPort(port);
    m.setFrom("desk@example.com");
    m.setRecipient("client@example.com");
    m.Send();
    EXPECT_EQ(log.starting("SendFailed"), QStringList{"SendFailed: Connection is forcefully rejected\r\n"});
}

TEST_F(SendMailFake, ChecksFailBeforeAnyConnection)
{
    start(Scenario::Normal);
    clsSendMail m;
    EventLog log(m);
    m.setSMTPHost(testAddress(4));
    m.setSMTPPort(0);
    m.setAsHTML(true);
    m.setEncodeType(1);
    m.setMaxRecipients(0);
    m.Send();
    EXPECT_EQ(log.lines, QStringList{"SendFailed: Invalid Remote Port\r\nMissing or Invalid Sender E-mail Address\r\n"
                                     "Sending HTML requires MIME encoding\r\nNo Recipient E-mail Address Specified\r\n"});
    m.setFrom("desk@example.com");
    m.setRecipient("a@example.com;b@example.com");
    m.setEncodeType(0);
    log.lines.clear();
    m.Send();
    EXPECT_EQ(log.lines, QStringList{"SendFailed: Too many recipients\r\n"});
    // A Reply-to that would close its angle brackets and write a header of its own.
    m.setMaxRecipients(100);
    m.setReplyToAddress("r@x.de>  Bcc: <v@x.de");
    log.lines.clear();
    m.Send();
    EXPECT_EQ(log.lines, QStringList{"SendFailed: Invalid Reply-to E-mail Address\r\n"});
    EXPECT_EQ(server->connections(), 0);
}

TEST_F(SendMailFake, KeepOpenSendsEnvelopesOnOneConnectionUntilOutOfStep)
{
    start(Scenario::Normal);
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    EXPECT_TRUE(m.Connect());
    m.Send();
    m.setSubject("second");
    m.Send();
    EXPECT_EQ(log.starting("SendSuccesful").size(), 2);
    EXPECT_EQ(server->connections(), 1);
    EXPECT_EQ(commands(), (QStringList{"EHLO", "MAIL", "RCPT", "DATA", "MAIL", "RCPT", "DATA"}));
    // Between sends, a reply nobody asked for, or a piece of one that would
    // be glued to the next reply, closes the connection without an event;
    // the next Send connects again.
    for (const QByteArray &unasked : {QByteArray("250 2.0.0 nobody asked\r\n"), QByteArray("25")}) {
        SCOPED_TRACE(unasked.constData());
        const QStringList before = log.lines;
        const int ended = server->ended();
        server->say(unasked);
        const QDeadlineTimer deadline(test::kHangGuardMs);
        while (server->ended() == ended && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(server->ended(), ended + 1);
        EXPECT_EQ(log.lines, before);
        m.Send();
        EXPECT_EQ(log.starting("Send").mid(before.filter(QRegularExpression("^Send")).size()), QStringList{"SendSuccesful"});
    }
    m.Disconnect();
    EXPECT_EQ(server->connections(), 3);
    EXPECT_EQ(commands().mid(7), (QStringList{"EHLO", "MAIL", "RCPT", "DATA", "EHLO", "MAIL", "RCPT", "DATA", "QUIT"}));
}

// Once the server has accepted the message, replies nobody asked for behind
// its acceptance end the connection but leave the send successful: a
// failure would have the operator send the message again.
TEST_F(SendMailFake, AcceptedMessageStaysSentWhateverFollows)
{
    for (const bool keepOpen : {false, true}) {
        SCOPED_TRACE(keepOpen ? "kept open" : "one send");
        start(Scenario::FloodAfterMessage);
        clsSendMail m;
        EventLog log(m);
        prepare(m);
        if (keepOpen) {
            ASSERT_TRUE(m.Connect());
        }
        m.Send();
        EXPECT_EQ(log.starting("Send"), QStringList{"SendSuccesful"}) << log.lines.join('\n').toStdString();
        EXPECT_EQ(server->messages().size(), 1);
        if (keepOpen) {   // the next send connects again
            m.Send();
            EXPECT_EQ(log.starting("Send"), (QStringList{"SendSuccesful", "SendSuccesful"}));
            EXPECT_EQ(server->connections(), 2);
            m.Disconnect();
        }
    }
}

// A POP3 server that never answers, or floods without a line end, stops the send before SMTP.
TEST_F(SendMailFake, BrokenPop3StopsBeforeSmtp)
{
    start(Scenario::Normal);
    const QString tooLong = "Reply too long: The POP3 Host sent a reply line over 512 bytes or a reply over 64 KB\r\n";
    for (const auto &[scenario, failure] : {std::pair{Scenario::Silent, kTimeout}, {Scenario::FloodNoLineEnd, tooLong}}) {
        SCOPED_TRACE(failure.toStdString());
        FakeSmtpServer pop(testAddress(15), 110, scenario);
        clsSendMail m;
        EventLog log(m);
        prepare(m);
        m.setConnectTimeout(1);
        m.setUsePopAuthentication(true);
        m.setSMTPHostValidation(0);
        m.setPOP3Host(testAddress(15));
        m.Send();
        EXPECT_EQ(log.starting("SendFailed"), QStringList{"SendFailed: " + failure});
        EXPECT_FALSE(log.lines.contains("Status: POP3 Authentication Successful..."));
        EXPECT_EQ(pop.connections(), 1);
        EXPECT_EQ(server->connections(), 0);
    }
}

// User name and password go out in Windows-1252 bytes; one with any other
// character, or a line break POP3 would take for a command's end, fails
// before a connection, never as "?" or as a command of its own.
TEST_F(SendMailFake, LogonTextsKeepTheirBytesOrFail)
{
    start(Scenario::Normal);
    struct Row {
        const char *name;
        bool pop;
        QString user, password;
        QString failure;   // empty: sent
    } rows[] = {
        {"polish-letter-in-password", false, "user", QString::fromUtf8("pässŁ"),
         "Invalid Password: it holds characters outside Windows-1252\r\n"},
        {"emoji-in-user-name", false, QString::fromUtf8("user😀"), "p",
         "Invalid Username: it holds characters outside Windows-1252\r\n"},
        {"pop3-password", true, "user", QString::fromUtf8("Łódź"),
         "Invalid Password: it holds characters outside Windows-1252\r\n"},
        {"line-break-in-pop3-password", true, "user", "p\r\nDELE 1",
         "Invalid Password: POP3 cannot carry its line break\r\n"},
        {"line-break-in-pop3-user-name", true, "user\nDELE 1", "p",
         "Invalid Username: POP3 cannot carry its line break\r\n"},
        {"windows-1252-letters-sent-as-such", false, QString::fromUtf8("üser"), QString::fromUtf8("päss€"), ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        clsSendMail m;
        EventLog log(m);
        prepare(m);
        m.setUseAuthentication(!row.pop);
        m.setUsePopAuthentication(row.pop);
        m.setPOP3Host(testAddress(4));   // never reached
        m.setUsername(row.user);
        m.setPassword(row.password);
        const int before = server->connections();
        m.Send();
        EXPECT_EQ(log.starting("Send"), QStringList{row.failure.isEmpty() ? "SendSuccesful" : "SendFailed: " + row.failure});
        EXPECT_EQ(server->connections(), before + (row.failure.isEmpty() ? 1 : 0));
    }
    // The AUTH LOGIN answers of the last row: Base64 of "\xfcser" and "p\xe4ss\x80".
    const QStringList said = server->transcript();
    EXPECT_TRUE(said.contains("/HNlcg==") && said.contains("cORzc4A=")) << said.join('\n').toStdString();
}

// A server that knows only HELO still takes the message.
TEST_F(SendMailFake, HeloWhenEhloIsRefused)
{
    start(Scenario::NoEhlo);
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.Send();
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    EXPECT_EQ(commands(), (QStringList{"EHLO", "HELO", "MAIL", "RCPT", "DATA", "QUIT"}));
}

// A server that floods, or refuses or spoils the TLS it offered: one
// SendFailed that says why, and neither the login nor the envelope in clear.
TEST_F(SendMailFake, BrokenServersFailOnceWithNothingInClear)
{
    const QString tooLong = "SendFailed: Reply too long: The SMTP Host sent a reply line over 512 bytes or a reply over 64 KB\r\n";
    struct Row {
        const char *name;
        Scenario scenario;
        QString failure;   // the start of the one SendFailed
        QStringList commands;
    } rows[] = {
        {"endless-reply-lines", Scenario::FloodEhlo, tooLong, {"EHLO"}},
        {"no-line-end", Scenario::FloodNoLineEnd, tooLong, {}},
        {"starttls-refused", Scenario::StartTlsRefused, "SendFailed: 454 4.7.0 TLS not available\r\n", {"EHLO", "STARTTLS", "QUIT"}},
        {"no-tls-after-220", Scenario::StartTlsGarbage, "SendFailed: TLS handshake failed: ", {"EHLO", "STARTTLS"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        start(row.scenario);
        clsSendMail m;
        EventLog log(m);
        prepareLogin(m);
        QElapsedTimer t;
        t.start();
        m.Send();
        EXPECT_TRUE(test::endedBeforeItsLimit(t.elapsed(), m.MessageTimeout() * 1000)); // the fault ended it
        const QStringList sent = log.starting("Send");
        ASSERT_EQ(sent.size(), 1) << log.lines.join('\n').toStdString();
        EXPECT_TRUE(sent[0].startsWith(row.failure)) << sent[0].toStdString();
        EXPECT_EQ(commands(), row.commands);
    }
}

// A "334" prompt nobody asked for, or one added in clear behind the go-ahead
// for TLS, is never answered: the user name and password stay off the wire.
TEST_F(SendMailFake, PromptsOutsideTheLoginGetNoSecret)
{
    const QByteArray user = mime::EncodeBase64Line("user"), password = mime::EncodeBase64Line("s3cret-pass");
    for (Scenario s : {Scenario::StartTlsInjected, Scenario::PromptUnasked}) {
        SCOPED_TRACE(int(s));
        start(s);
        clsSendMail m;
        EventLog log(m);
        prepareLogin(m);
        m.Send();
        EXPECT_EQ(log.starting("Send").size(), 1) << log.lines.join('\n').toStdString();
        const QString wire = server->transcript().join('\n');
        EXPECT_FALSE(wire.contains(QString::fromLatin1(user)) || wire.contains(QString::fromLatin1(password)))
            << wire.toStdString();
    }
}

// The driver's peak memory against a server that floods stays near what a
// plain send takes (it took gigabytes when replies had no bound).
TEST_F(SendMailFake, FloodingServerLeavesThePeakMemoryBounded)
{
    const auto peakKb = [this](Scenario s) {
        start(s);
        const DriverRun run = runDriver(driverArgs() << "UseAuthentication=true" << "Send");
        EXPECT_EQ(run.lines.filter(QRegularExpression("^Send(Failed: |Succesful)")).size(), 1)
            << run.lines.join('\n').toStdString();
        return run.peakKb;
    };
    const qint64 plain = peakKb(Scenario::Normal);
    for (Scenario s : {Scenario::FloodEhlo, Scenario::FloodNoLineEnd}) {
        const qint64 flooded = peakKb(s);
        std::printf("peak memory: plain send %lld kB, flooded %lld kB\n", plain, flooded);
        EXPECT_LT(flooded, plain + 16 * 1024);
    }
}

// A server that stops reading during DATA: the send fails once nothing has
// moved for MessageTimeout seconds, however much of the file is left, and
// the file is never queued whole in the program.
TEST_F(SendMailFake, ServerThatStopsReadingFailsInItsTime)
{
    QTemporaryDir dir;
    const qint64 size = 6 * 1024 * 1024;
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) >> 3);
    writeFile(dir.filePath("big.bin"), bytes);
    start(Scenario::Normal);
    const DriverRun plain = runDriver(driverArgs() << "Send");
    ASSERT_EQ(plain.lines.filter("SendSuccesful").size(), 1) << plain.lines.join('\n').toStdString();
    for (const char *encodeType : {"0", "1"}) {
        SCOPED_TRACE(encodeType[0] == '0' ? "Base64" : "UU");
        start(Scenario::StallInData);
        const DriverRun run = runDriver(driverArgs() << "MessageTimeout=10" << QString("EncodeType=") + encodeType
                                                     << "Attachment=" + dir.filePath("big.bin") << "Send");
        std::printf("stalled server, EncodeType %s: %lld ms, peak memory %lld kB (plain send %lld kB), CPU %lld ms\n",
                    encodeType, run.elapsedMs, run.peakKb, plain.peakKb, run.cpuMs);
        EXPECT_EQ(run.starting("Send"), QStringList{"SendFailed: " + QString(kTimeout).replace("\r\n", "\\r\\n")})
            << run.lines.join('\n').toStdString();
        EXPECT_TRUE(test::endedByItsLimit(run.elapsedMs, 10000));
        EXPECT_LT(run.peakKb, plain.peakKb + 2 * 1024);   // the file is 6 MB
        EXPECT_EQ(run.afterFailure(), QStringList{"Status: Closing Connection..."});
        EXPECT_TRUE(server->transcript().contains("(stopped reading)"));
    }
}

// A server that keeps reading during DATA, but slower than one Base64 chunk
// in MessageTimeout seconds, fails the send in its time. A slow link that
// keeps that pace still delivers, though the system takes the whole message
// at once and the server needs more than MessageTimeout seconds to read it.
TEST_F(SendMailFake, ServerThatReadsTooSlowlyFailsInItsTime)
{
    QTemporaryDir dir;
    QByteArray bytes(300 * 1024, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) >> 3);
    writeFile(dir.filePath("file.bin"), bytes);
    const auto args = [&](const char *timeout) {
        return driverArgs() << timeout << "Attachment=" + dir.filePath("file.bin") << "Send";
    };

    start(Scenario::TrickleInData);
    const DriverRun slow = runDriver(args("MessageTimeout=6"));
    EXPECT_EQ(slow.starting("Send"), QStringList{"SendFailed: " + QString(kTimeout).replace("\r\n", "\\r\\n")})
        << slow.lines.join('\n').toStdString();
    EXPECT_TRUE(test::endedByItsLimit(slow.elapsedMs, 6000));
    // The end of the message was on its way: the connection went before the failure was told.
    EXPECT_TRUE(slow.afterFailure().isEmpty()) << slow.lines.join('\n').toStdString();
    EXPECT_TRUE(slow.lines.contains("Status: Closing Connection..."));

    start(Scenario::SlowLinkInData);
    const DriverRun healthy = runDriver(args("MessageTimeout=10"));
    EXPECT_EQ(healthy.lines.filter("SendSuccesful").size(), 1) << healthy.lines.join('\n').toStdString();
    ASSERT_EQ(server->messages().size(), 1);
    EXPECT_GT(server->messages().first().size(), 400000);   // 13 s at the link's pace
}

// A server that sends whole replies without end, after its greeting or after
// EHLO, is out of step: the send fails at the first reply nobody asked for,
// not at a time-out, and the flood costs neither memory nor CPU time. So
// does one that prompts without end after AUTH LOGIN: the user name, the
// password and the cancel are all it gets.
TEST_F(SendMailFake, FloodOfWholeRepliesFailsAtOnce)
{
    start(Scenario::Normal);
    const QStringList login{"UseAuthentication=true", "Username=u", "Password=p", "Send"};
    const DriverRun plain = runDriver(driverArgs() << login);
    ASSERT_EQ(plain.lines.filter("SendSuccesful").size(), 1) << plain.lines.join('\n').toStdString();
    struct Row {
        const char *name;
        Scenario scenario;
        QString failure;
        QStringList commands;
    } rows[] = {
        {"after the greeting", Scenario::FloodAfterGreeting, kUnexpected + "250 fake.test says more\\r\\n", {}},
        {"after EHLO", Scenario::FloodAfterEhlo, kUnexpected + "250 fake.test says more\\r\\n", {"EHLO"}},
        {"prompts after AUTH LOGIN", Scenario::PromptFlood, "334 VXNlcm5hbWU6\\r\\n", {"EHLO", "AUTH"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        start(row.scenario);
        const DriverRun run = runDriver(driverArgs() << login);
        std::printf("flood of replies %s: %lld ms, peak memory %lld kB (plain send %lld kB), CPU %lld ms\n",
                    row.name, run.elapsedMs, run.peakKb, plain.peakKb, run.cpuMs);
        EXPECT_EQ(run.starting("Send"), QStringList{"SendFailed: " + row.failure}) << run.lines.join('\n').toStdString();
        EXPECT_TRUE(test::endedBeforeItsLimit(run.elapsedMs, 20000)) << "a time-out ended it"; // MessageTimeout
        EXPECT_LT(run.peakKb, plain.peakKb + 5 * 1024);
        EXPECT_LT(run.cpuMs, 2000);
        EXPECT_EQ(run.afterFailure(), QStringList{"Status: Closing Connection..."});
        EXPECT_EQ(commands(), row.commands);
    }
}

// A failing reply in the same read as the awaited one: after SendFailed no
// step runs, only the close.
TEST_F(SendMailFake, PromptBehindTheEhloReplyEndsTheDialogue)
{
    start(Scenario::PromptAfterEhlo);
    clsSendMail m;
    EventLog log(m);
    prepareLogin(m);
    m.Send();
    EXPECT_EQ(log.starting("Send"), QStringList{"SendFailed: " + kUnexpected + "334 VXNlcm5hbWU6\r\n"});
    EXPECT_EQ(AfterFailure(log.lines), QStringList{"Status: Closing Connection..."}) << log.lines.join('\n').toStdString();
    EXPECT_EQ(commands(), (QStringList{"EHLO", "QUIT"}));
}

// Connect greets with the sender's domain: one with no IDNA form, or one that
// would end the command line, fails before any connection.
TEST_F(SendMailFake, ConnectNeverGreetsWithADomainTheWireCannotCarry)
{
    start(Scenario::Normal);
    const QString umlauts = "desk@" + QString(64, QChar(0xFC)) + ".de";
    struct Row {
        const char *name;
        QString from, failure;
    } rows[] = {
        {"no-idna-form", umlauts, "Invalid Domain in E-mail Address: " + umlauts + "\r\n"},
        {"line-break", "desk@example.com\r\nRSET", "Missing or Invalid Sender E-mail Address\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        clsSendMail m;
        EventLog log(m);
        prepare(m);
        m.setFrom(row.from);
        EXPECT_FALSE(m.Connect());
        EXPECT_EQ(log.lines, QStringList{"SendFailed: " + row.failure});
    }
    EXPECT_EQ(server->connections(), 0);
}

int main(int argc, char **argv)
{
    // Reverse look-ups for the Message-ID must not leave this machine.
    QTemporaryDir dir;
    writeFile(dir.filePath("resolv.conf"), ("nameserver " + testAddress(6) + "\noptions timeout:1 attempts:1\n").toLatin1());
    usePrivateResolver(dir.filePath("resolv.conf"));
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
