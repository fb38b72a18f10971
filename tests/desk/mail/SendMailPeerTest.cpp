// Sending to real servers: aiosmtpd as Debian ships it (AUTH LOGIN offered, and a second one
// that requires it), dovecot POP3, dnsmasq for the MX fallback.
#include "desk/mail/modMXQuery.h"
#include "tests/desk/mail/MailTestSupport.h"
#include "tests/desk/mail/PrivateResolver.h"
#include "tests/support/TimeBounds.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>

using namespace mailtest;

namespace {

// Set once in main before any test runs; tests that resolve host names through the test DNS server
// skip themselves when it is false.
bool g_privateResolver = false;

// Delivered messages land in the "new" folder of each server's maildir, and received() reads from
// there.
QString maildirNew() { return peerDir("smtp") + "/maildir/new"; }
QString authMaildirNew() { return peerDir("smtp-auth") + "/maildir/new"; }
// The server that takes mail only after AUTH LOGIN.
QString authServer() { return testAddress(11); }

// Each test gets a fresh fixture, so the temporary directory and the hives exist only for that one
// test.
class SendMailPeer : public testing::Test {
protected:
    void SetUp() override
    {
        // Both maildirs are emptied before every test so that received(), which expects exactly
        // one file, sees only this test's message.
        for (const QString &dir : {maildirNew(), authMaildirNew()}) {
            QDir(dir).removeRecursively();
            QDir().mkpath(dir);
        }
        // The MX query state is reset and pointed at the test DNS server's resolv.conf before each
        // test, so the no-host test never falls back to the machine's resolver.
        mail::modMXQuery::reset();
        mail::modMXQuery::setResolvConfPath(peerDir("dns") + "/resolv.conf");
    }
    void prepare(clsSendMail &m)
    {
        // Both timeouts are in seconds: the stopped-server test multiplies MessageTimeout() by
        // 1000 to compare it with milliseconds.
        m.setConnectTimeout(5);
        m.setMessageTimeout(10);
        // The baseline message goes to the plain server; tests change single settings after
        // calling prepare.
        m.setSMTPHost(testAddress(4));
        m.setFrom("desk@example.com");
        m.setFromDisplayName("Answering Desk");
        m.setRecipient("client@example.com");
        m.setRecipientDisplayName("The Client");
        m.setSubject("Call for you");
        // The body uses CRLF, and PlainMessage expects "Please call back.\nThanks.\n" back from
        // the Python parse, with a trailing newline added.
        m.setMessage("Please call back.\r\nThanks.");
    }
    // Logs in to the server that requires it.
    void prepareLogin(clsSendMail &m, const QString &password = "p")
    {
        // prepare runs first, so the login settings below override its host; the default password
        // "p" is the one the server accepts.
        prepare(m);
        m.setSMTPHost(authServer());
        m.setUseAuthentication(true);
        m.setUsername("u");
        m.setPassword(password);
    }
    // The one message that arrived, as Python's email package reads it.
    static QJsonObject received(const QString &dir = maildirNew())
    {
        // Exactly one file is expected. With none, an empty object is returned, so later lookups
        // yield empty values and fail as ordinary mismatches. With several, only the first is
        // parsed.
        const QStringList files = QDir(dir).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1);
        if (files.isEmpty())
            return {};
        QProcess p;
        // The parser script is found through the ARDENA_SOURCE_DIR environment variable and prints
        // the parsed message as JSON on standard output.
        p.start("/usr/bin/python3", {qEnvironmentVariable("ARDENA_SOURCE_DIR") + "/tests/fixtures/smtp/parse_message.py",
                                     dir + "/" + files.first()});
        // The wait is capped at 20000 ms, so a hung parser still fails the test instead of
        // blocking it.
        p.waitForFinished(20000);
        const QByteArray out = p.readAllStandardOutput();
        // Any standard error output from the script is streamed into the failure message for
        // diagnosis.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(out).object();
    }
    static QString sha256(const QByteArray &b)
    {
        // A hex digest as a QString, so it compares directly with the "sha256" fields the parser
        // reports.
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    }
    TempHives hives;
    // Holds the attachment files written by a test; QTemporaryDir removes it when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(SendMailPeer, PlainMessage)
{
    clsSendMail m;
    // EventLog collects m's events as text lines. The checks read the last line and the lines
    // filtered by prefix.
    EventLog log(m);
    prepare(m);
    m.Send();
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    const QJsonObject r = received();
    EXPECT_EQ(r["subject"].toString(), "Call for you");
    EXPECT_EQ(r["from"].toArray().first().toString(), "desk@example.com");
    EXPECT_EQ(r["from_name"].toString(), "Answering Desk");
    EXPECT_EQ(r["to"].toArray().first().toString(), "client@example.com");
    EXPECT_EQ(r["to_names"].toArray().first().toString(), "The Client");
    EXPECT_EQ(r["text"].toString(), "Please call back.\nThanks.\n");
}

TEST_F(SendMailPeer, LoginToAServerThatRequiresIt)
{
    clsSendMail m;
    EventLog log(m);
    prepareLogin(m);
    m.Send();
    // The join of all lines is streamed on failure, so the whole exchange shows up when the login
    // status is missing.
    EXPECT_TRUE(log.lines.contains("Status: Host Login OK!")) << log.lines.join('\n').toStdString();
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    EXPECT_EQ(received(authMaildirNew())["subject"].toString(), "Call for you");
}

TEST_F(SendMailPeer, RequiredLoginRefusedOrMissingFailsOnce)
{
    // Each row names a way of meeting the server that requires login without valid credentials,
    // together with the one failure line expected.
    struct Row {
        const char *name;
        bool login;
        const char *password;
        const char *failure;
    } rows[] = {
        {"wrong-password", true, "wrong", "SendFailed: 535 5.7.8 Authentication credentials invalid\r\n"},
        {"no-login", false, "", "SendFailed: 530 5.7.0 Authentication required\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        clsSendMail m;
        EventLog log(m);
        prepareLogin(m, row.password);
        // prepareLogin always turns authentication on, so this line switches it off again for the
        // "no-login" row, which then talks to the same server without AUTH.
        m.setUseAuthentication(row.login);
        m.Send();
        // Comparing with a one-element list proves the failure was reported exactly once, with the
        // server's reply line including its CRLF.
        EXPECT_EQ(log.starting("SendFailed"), QStringList{row.failure});
        EXPECT_TRUE(log.starting("SendSuccesful").isEmpty());
        // Nothing may be delivered when the login is refused or missing.
        EXPECT_TRUE(QDir(authMaildirNew()).isEmpty());
    }
}

// Subject, names, body and file names in every kind of text arrive as typed.
TEST_F(SendMailPeer, TextsAndFileNamesUnderEachCharSet)
{
    // 150000 bytes spans many Base64 chunks, and the three trailing bytes ensure the end of the
    // file is checked too.
    const QByteArray pdf = QByteArray(150000, '\x01') + QByteArray(3, '\xFF');
    const QString fileName = QString::fromUtf8("Angebot für Łódź 東京.pdf");
    writeFile(dir.filePath(fileName), pdf);
    writeFile(dir.filePath("notes.txt"), "line one\r\nline two\r\n");
    const QString subject = QString::fromUtf8("Angebot – „Preis“ 5 € für Łódź");
    const QString name = QString::fromUtf8("Paweł Łódź");
    const QString body = QString::fromUtf8("— „Zitat“ €, Grüße aus Köln.\n.Punkt\n") + QString::fromUtf8("Grüße ").repeated(400);
    // Characters such as Ł and € are not in ISO-8859-1, and € is not in ISO-8859-2 either, yet
    // every run expects the texts back unchanged.
    for (const char *charset : {"ISO-8859-1", "ISO-8859-2", "UTF-8"}) {
        SCOPED_TRACE(charset);
        // SetUp runs only once per test, so the maildir is emptied again for each charset.
        QDir(authMaildirNew()).removeRecursively();
        QDir().mkpath(authMaildirNew());
        clsSendMail m;
        EventLog log(m);
        prepareLogin(m);
        m.setCharSet(charset);
        m.setCcRecipient("copy@example.com");
        m.setSubject(subject);
        m.setFromDisplayName(name);
        m.setRecipientDisplayName(name);
        m.setMessage(body);
        // Several attachments go in one string, with paths separated by ";".
        m.setAttachment(dir.filePath(fileName) + ";" + dir.filePath("notes.txt"));
        m.Send();
        EXPECT_EQ(log.lines.last(), "SendSuccesful") << log.lines.join('\n').toStdString();
        const QJsonObject r = received(authMaildirNew());
        EXPECT_EQ(r["subject"].toString(), subject);
        EXPECT_EQ(r["from_name"].toString(), name);
        EXPECT_EQ(r["to_names"].toArray().first().toString(), name);
        // The long line comes back broken after blanks, nothing lost.
        EXPECT_EQ(r["text"].toString().remove('\n'), QString(body + "\n").remove('\n'));
        // The first two body lines must come back intact; the second begins with ".", so a leading
        // dot must survive the transfer.
        EXPECT_TRUE(r["text"].toString().startsWith(QString(body).section('\n', 0, 1) + "\n"));
        EXPECT_EQ(r["cc"].toArray().first().toString(), "copy@example.com");
        const QJsonArray att = r["attachments"].toArray();
        ASSERT_EQ(att.size(), 2);
        // The name is checked both as the parser reports it and as the Content-Type name
        // parameter, and both must equal the non-ASCII file name.
        EXPECT_EQ(att[0].toObject()["name"].toString(), fileName);
        EXPECT_EQ(att[0].toObject()["param_name"].toString(), fileName);
        EXPECT_EQ(att[0].toObject()["sha256"].toString(), sha256(pdf));
        EXPECT_EQ(att[1].toObject()["name"].toString(), "notes.txt");
        EXPECT_EQ(att[1].toObject()["sha256"].toString(), sha256("line one\r\nline two\r\n"));
    }
}

// Sizes around the line lengths of both encodings: 45 bytes a UU line, 57 a
// Base64 line, 11400 a Base64 chunk. A UU line of 14 bytes starts with ".".
// UU comes back through sharutils uudecode (parse_message.py).
TEST_F(SendMailPeer, AttachmentSizesArriveByteExact)
{
    // Worked example for k = 1: base 45 adds 44, 45, 46 and 59, and base 57 adds 56, 57, 58 and
    // 71. The contains check skips any size already present, so no file name repeats.
    QList<int> sizes{0, 1, 13, 14, 15, 11399, 11400, 11401, 45 * 20 + 14, 100000};
    for (int k = 1; k <= 3; ++k)
        for (int base : {45 * k, 57 * k})
            for (int d : {-1, 0, 1, 14})
                if (!sizes.contains(base + d))
                    sizes << base + d;
    QStringList paths;
    QHash<QString, QString> sums;
    for (int size : sizes) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 151 + size) & 0xFF);
        const QString name = QString("s%1.bin").arg(size);
        writeFile(dir.filePath(name), bytes);
        paths << dir.filePath(name);
        sums[name] = sha256(bytes);
    }
    // encodeType 0 sends Base64 and 1 sends UU, as the trace label says. The parser reports UU
    // parts under "uu" instead of "attachments".
    for (int encodeType : {0, 1}) {
        SCOPED_TRACE(encodeType == 0 ? "Base64" : "UU");
        QDir(maildirNew()).removeRecursively();
        QDir().mkpath(maildirNew());
        clsSendMail m;
        EventLog log(m);
        prepare(m);
        m.setEncodeType(encodeType);
        m.setAttachment(paths.join(';'));
        m.Send();
        EXPECT_EQ(log.lines.last(), "SendSuccesful") << log.lines.join('\n').toStdString();
        const QJsonObject r = received();
        const QJsonArray got = r[encodeType == 0 ? "attachments" : "uu"].toArray();
        ASSERT_EQ(got.size(), sizes.size());
        // Attachments are expected in the same order as the paths were given, so index i matches
        // sizes[i].
        for (qsizetype i = 0; i < got.size(); ++i) {
            const QString name = got[i].toObject()["name"].toString();
            EXPECT_EQ(name, QString("s%1.bin").arg(sizes[i]));
            EXPECT_EQ(got[i].toObject()["sha256"].toString(), sums[name]) << name.toStdString();
        }
    }
}

// Each image's "cid:" reference names its Content-ID exactly, whatever its file name.
TEST_F(SendMailPeer, HtmlWithEmbeddedImage)
{
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
    const QString other = QString::fromUtf8("Preisübersicht Łódź.gif");
    writeFile(dir.filePath("logo.gif"), gif);
    // Appending "2" gives the second image a different hash from the first.
    writeFile(dir.filePath(other), gif + "2");
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setAsHTML(true);
    // The first src carries an "images/" prefix the file path lacks, and the second uses the raw
    // non-ASCII name. Both must be rewritten to cid references.
    m.setMessage("<html><body><img src=\"images/logo.gif\"><img src=\"" + other + "\"><p>Call back</p></body></html>");
    m.setAttachment(dir.filePath("logo.gif") + ";" + dir.filePath(other));
    m.Send();
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    const QJsonObject r = received();
    EXPECT_EQ(r["content_type"].toString(), "multipart/related");
    const QString text = r["text"].toString();
    // Only the file name is kept in the cid, so "images/logo.gif" becomes "cid:logo.gif".
    EXPECT_TRUE(text.contains("src=\"cid:logo.gif\"")) << text.toStdString();
    const QJsonArray att = r["attachments"].toArray();
    ASSERT_EQ(att.size(), 2);
    EXPECT_EQ(att[0].toObject()["sha256"].toString(), sha256(gif));
    EXPECT_EQ(att[0].toObject()["content_id"].toString(), "<logo.gif>");
    EXPECT_EQ(att[1].toObject()["name"].toString(), other);
    const QString id = att[1].toObject()["content_id"].toString();
    // The non-ASCII name's Content-ID writes each UTF-8 byte and the blank as =XX, so "ü" becomes
    // =C3=BC and the blank becomes =20.
    EXPECT_EQ(id, "<Preis=C3=BCbersicht=20=C5=81=C3=B3d=C5=BA.gif>");
    // The angle brackets are stripped from the Content-ID, and the HTML must reference exactly
    // what remains.
    EXPECT_TRUE(text.contains("src=\"cid:" + id.mid(1, id.size() - 2) + "\"")) << text.toStdString();
}

// Addresses arrive as typed: a domain outside ASCII in its IDNA form, a local
// part outside ASCII with SMTPUTF8, or the send fails naming the address.
TEST_F(SendMailPeer, InternationalAddresses)
{
    const QString polish = QString::fromUtf8("łukasz@example.pl");
    const QString german = QString::fromUtf8("jürgen@müller.de");
    struct Row {
        const char *name;
        int server;
        QString from, to, cc;
        QString failure;   // empty: delivered
        QStringList envelope;   // X-MailFrom, then X-RcptTo as the server took them
    } rows[] = {
        {"idna-domain-without-smtputf8", 4, "desk@example.com", QString::fromUtf8("info@müller.de"), "",
         "", {"desk@example.com", "info@xn--mller-kva.de"}},
        {"local-part-with-smtputf8", 12, german, polish, QString::fromUtf8("büro@Bäcker.de"),
         "", {QString::fromUtf8("jürgen@xn--mller-kva.de"), polish + ", " + QString::fromUtf8("büro@xn--bcker-gra.de")}},
        {"local-part-without-smtputf8", 4, "desk@example.com", "client@example.com", polish,
         "The SMTP Host does not offer SMTPUTF8, which the address needs: " + polish + "\r\n", {}},
        {"sender-without-smtputf8", 4, german, "client@example.com", "",
         "The SMTP Host does not offer SMTPUTF8, which the address needs: " + german + "\r\n", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Rows on server 4 deliver to the plain server's maildir; the SMTPUTF8 row uses its own
        // server and maildir, which SetUp does not clear, so it is emptied here.
        const QString maildir = row.server == 4 ? maildirNew() : peerDir("smtp-utf8") + "/maildir/new";
        QDir(maildir).removeRecursively();
        QDir().mkpath(maildir);
        clsSendMail m;
        EventLog log(m);
        prepare(m);
        m.setSMTPHost(testAddress(row.server));
        m.setFrom(row.from);
        m.setRecipient(row.to);
        m.setCcRecipient(row.cc);
        m.Send();
        // The "Send" prefix matches both success and failure lines, so one failure line and
        // nothing else proves no success was reported.
        if (!row.failure.isEmpty()) {
            EXPECT_EQ(log.starting("Send"), QStringList{"SendFailed: " + row.failure});
            EXPECT_TRUE(QDir(maildir).isEmpty(QDir::Files));
            continue;
        }
        EXPECT_EQ(log.lines.last(), "SendSuccesful") << log.lines.join('\n').toStdString();
        const QStringList files = QDir(maildir).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        QFile f(maildir + "/" + files.first());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        // Whole UTF-8, no "?" in place of a letter.
        EXPECT_EQ(QString::fromUtf8(raw).toUtf8(), raw);
        EXPECT_FALSE(raw.contains("?ukasz") || raw.contains("j?rgen"));
        const QJsonObject r = received(maildir);
        // rcpt_to lists all recipients joined by ", ". In the SMTPUTF8 row the local parts stay as
        // typed while each domain is in IDNA form, for example müller.de as xn--mller-kva.de.
        EXPECT_EQ((QStringList{r["mail_from"].toString(), r["rcpt_to"].toString()}), row.envelope);
        EXPECT_EQ(r["from"].toArray().first().toString(), row.envelope.first());
        // Only the first envelope recipient is compared with the To header, since the Cc address
        // is also in rcpt_to.
        EXPECT_EQ(r["to"].toArray().first().toString(), row.envelope.last().section(", ", 0, 0));
    }
}

// AUTH LOGIN and the message go inside TLS when the server offers STARTTLS;
// its self-signed certificate is used, and the status says it was not verified.
TEST_F(SendMailPeer, StartTlsBeforeLoginAndMail)
{
    // The TLS server's maildir is not among those SetUp clears, so it is emptied here.
    const QString tlsMaildir = peerDir("smtp-tls") + "/maildir/new";
    QDir(tlsMaildir).removeRecursively();
    QDir().mkpath(tlsMaildir);
    // A 200000-byte attachment ending in "end" makes the message travel at length inside TLS, and
    // its hash proves it arrived whole.
    const QByteArray pdf = QByteArray(200000, '\x5A') + "end";
    writeFile(dir.filePath("offer.pdf"), pdf);
    clsSendMail m;
    EventLog log(m);
    prepareLogin(m);
    m.setSMTPHost(testAddress(13));
    m.setAttachment(dir.filePath("offer.pdf"));
    m.Send();
    EXPECT_EQ(log.lines.last(), "SendSuccesful") << log.lines.join('\n').toStdString();
    const QStringList tls = log.starting("Status: TLS Started");
    ASSERT_EQ(tls.size(), 1);
    EXPECT_TRUE(tls[0].startsWith("Status: TLS Started, Certificate Not Verified: ")) << tls[0].toStdString();
    // The TLS status must come before the login status, proving AUTH LOGIN was sent only after TLS
    // started.
    EXPECT_LT(log.lines.indexOf(tls[0]), log.lines.indexOf("Status: Sending Login Authentication..."));
    const QJsonObject r = received(tlsMaildir);
    EXPECT_EQ(r["attachments"].toArray().first().toObject()["sha256"].toString(), sha256(pdf));
    QFile serverLog(peerDir("smtp-tls") + "/smtp.log");
    ASSERT_TRUE(serverLog.open(QIODevice::ReadOnly));
    // The server writes its own log lines. "auth tls ok" and "mail tls auth" must both appear, and
    // no "auth clear" line may appear anywhere.
    const QStringList said = QString::fromUtf8(serverLog.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(said.contains("auth tls ok")) << said.join('\n').toStdString();
    EXPECT_TRUE(said.contains("mail tls auth"));
    EXPECT_FALSE(said.join('\n').contains("auth clear"));
}

TEST_F(SendMailPeer, Pop3BeforeSmtp)
{
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setUsePopAuthentication(true);
    m.setPOP3Host(testAddress(5));
    m.setUsername("u");
    m.setPassword("p");
    m.Send();
    // Progress lines are interleaved with the statuses, so they are dropped before checking that
    // the POP3 login comes before the SMTP connection.
    log.lines.removeIf([](const QString &l) { return l.startsWith("Progress: "); });
    EXPECT_EQ(log.lines.mid(0, 3), (QStringList{"Status: Connecting to POP3 Server (" + testAddress(5) + ")...",
                                                "Status: POP3 Authentication Successful...",
                                                "Status: Connecting to SMTP Server (" + testAddress(4) + ")..."}));
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    // Called only for its own expectation that exactly one message arrived.
    received();

    // A second sender with the wrong password must fail with dovecot's -ERR reply exactly once and
    // never report the POP3 login as successful.
    clsSendMail bad;
    EventLog badLog(bad);
    prepare(bad);
    bad.setUsePopAuthentication(true);
    bad.setPOP3Host(testAddress(5));
    bad.setUsername("u");
    bad.setPassword("wrong");
    bad.Send();
    EXPECT_EQ(badLog.starting("SendFailed"), QStringList{"SendFailed: -ERR [AUTH] Authentication failed.\r\n"});
    EXPECT_FALSE(badLog.lines.contains("Status: POP3 Authentication Successful..."));
}

// Hosts typed with blanks around them: the check ignores the blanks, and so
// does the connection to each server.
TEST_F(SendMailPeer, BlanksAroundTheHostNamesAreNotPartOfThem)
{
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setSMTPHost("  " + testAddress(4) + " ");
    m.setPOP3Host(" " + testAddress(5) + "  ");
    // The host check runs when the hosts are set, before Send, so errorList is already filled or
    // empty at this point.
    ASSERT_TRUE(m.errorList().isEmpty()) << m.errorList().texts().join('\n').toStdString();
    m.setUsePopAuthentication(true);
    m.setUsername("u");
    m.setPassword("p");
    m.Send();
    EXPECT_TRUE(log.lines.contains("Status: POP3 Authentication Successful...")) << log.lines.join('\n').toStdString();
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    EXPECT_EQ(received()["subject"].toString(), "Call for you");
}

// With STLS offered the POP3 login goes inside TLS; this dovecot takes it nowhere else.
TEST_F(SendMailPeer, Pop3LoginInsideStls)
{
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setUsePopAuthentication(true);
    m.setPOP3Host(testAddress(14));
    m.setUsername("u");
    m.setPassword("p");
    m.Send();
    EXPECT_TRUE(log.lines.contains("Status: POP3 Authentication Successful...")) << log.lines.join('\n').toStdString();
    // Exactly one TLS status line shows that STLS was used once for this send.
    EXPECT_EQ(log.starting("Status: TLS Started, Certificate Not Verified: ").size(), 1);
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    received();
    QFile dovecotLog(peerDir("pop3-tls") + "/dovecot.log");
    ASSERT_TRUE(dovecotLog.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(dovecotLog.readAll());
    // Dovecot logs the login with "TLS" only when it happened inside the encrypted session.
    EXPECT_TRUE(said.contains(QRegularExpression("Login: user=<u>, .*, TLS"))) << said.toStdString();
}

// SMTP and POP3 hosts typed in international form, checked at the default
// level and reached through the test DNS server in their IDNA form.
TEST_F(SendMailPeer, InternationalHostNames)
{
    // Without the private resolver these names would go to the machine's DNS, so the test is
    // skipped instead of failing.
    if (!g_privateResolver)
        GTEST_SKIP() << "no private resolv.conf (needs root): the names would go to the machine's DNS";
    const QString smtp = QString::fromUtf8("smtp.müller.test"), pop3 = QString::fromUtf8("pop3.łódź.test");
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setSMTPHost(smtp);
    m.setPOP3Host(pop3);
    ASSERT_TRUE(m.errorList().isEmpty()) << m.errorList().texts().join('\n').toStdString();
    m.setUsePopAuthentication(true);
    m.setUsername("u");
    m.setPassword("p");
    m.Send();
    // Status lines show the hosts as typed, not in their IDNA form.
    EXPECT_TRUE(log.lines.contains("Status: Connecting to POP3 Server (" + pop3 + ")...")) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(log.lines.contains("Status: POP3 Authentication Successful..."));
    EXPECT_TRUE(log.lines.contains("Status: Connecting to SMTP Server (" + smtp + ")..."));
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    EXPECT_EQ(received()["subject"].toString(), "Call for you");
}

// Stock aiosmtpd stopped with SIGSTOP while the attachment goes out: the send
// fails MessageTimeout seconds after the server stopped taking the message,
// not after the whole file.
TEST_F(SendMailPeer, StoppedServerFailsTheSendInItsTime)
{
    const QString fixtures = qEnvironmentVariable("ARDENA_SOURCE_DIR") + "/tests/fixtures/smtp/";
    const QString folder = dir.filePath("stopped");
    // start.sh launches a separate server at its own address inside the fixture's temporary
    // directory and leaves its process id in server.pid.
    ASSERT_EQ(QProcess::execute("bash", {fixtures + "start.sh", folder, testAddress(16)}), 0);
    QFile pidFile(folder + "/server.pid");
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(pid, 0);
    // 10 MiB keeps the attachment going out long enough for the server to be stopped in the middle
    // of it.
    writeFile(dir.filePath("big.bin"), QByteArray(10 * 1024 * 1024, 'x'));
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setSMTPHost(testAddress(16));
    m.setMessageTimeout(10);
    m.setAttachment(dir.filePath("big.bin"));
    QElapsedTimer sinceStop;
    // The first "Sending Attachment, " status stops the server and starts the clock; the isValid
    // check keeps later statuses from stopping it again or restarting the clock.
    QObject::connect(&m, &clsSendMail::Status, [&](const QString &s) {
        if (s.startsWith("Sending Attachment, ") && !sinceStop.isValid()) {
            kill(pid, SIGSTOP);
            sinceStop.start();
        }
    });
    m.Send();
    // The time is read right after Send returns, before any cleanup, so it covers only the wait
    // after the stop.
    const qint64 afterStop = sinceStop.elapsed();
    // The server is resumed before stop.sh runs, so the script does not meet a suspended process.
    kill(pid, SIGCONT);
    QProcess::execute("bash", {fixtures + "stop.sh", folder});
    EXPECT_EQ(log.starting("Send"), QStringList{"SendFailed: Timeout occurred: The SMTP Host did not respond to the request\r\n"});
    // With a MessageTimeout of 10 the limit passed is 10000 ms, and the elapsed time since the
    // stop is checked against it.
    EXPECT_TRUE(test::endedByItsLimit(afterStop, m.MessageTimeout() * 1000));
}

TEST_F(SendMailPeer, NoHostUsesTheMailExchangerOfOurDomain)
{
    if (!g_privateResolver)
        GTEST_SKIP() << "no private resolv.conf (needs root): the name would go to the machine's DNS";
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    // An empty host makes Send run an MX query for the sender's domain through the test DNS
    // server.
    m.setSMTPHost("");
    m.Send();
    EXPECT_EQ(log.lines.mid(0, 2), (QStringList{"Status: Performing MX Query",
                                                "Status: Connecting to SMTP Server (mail.example.test)..."}));
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    // The host found by the MX query is stored back, so SMTPHost() reports it after the send.
    EXPECT_EQ(m.SMTPHost(), "mail.example.test");
}

TEST_F(SendMailPeer, DriverSendsAndPrintsEvents)
{
    QProcess p;
    // mailDriver lies next to this test binary; it takes settings as Name=value arguments and then
    // the command "Send".
    p.start(QCoreApplication::applicationDirPath() + "/mailDriver",
            {"SMTPHost=" + testAddress(4), "from=desk@example.com", "Recipient=client@example.com",
             "Subject=driver", "Message=hello", "Send"});
    // The hang guard fails the test instead of letting it wait forever for a driver that never
    // exits.
    ASSERT_TRUE(p.waitForFinished(test::kHangGuardMs));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The driver prints the same event lines on standard output that EventLog collects inside the
    // process.
    EXPECT_EQ(lines.first(), "Status: Connecting to SMTP Server (" + testAddress(4) + ")...");
    EXPECT_EQ(lines.last(), "SendSuccesful");
    EXPECT_EQ(received()["subject"].toString(), "driver");
}

int main(int argc, char **argv)
{
    // Host names resolve through the test DNS server only.
    g_privateResolver = usePrivateResolver(peerDir("dns") + "/resolv.conf");
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
