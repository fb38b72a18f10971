// Sending to real servers: aiosmtpd with AUTH LOGIN, dovecot POP3, dnsmasq for the MX fallback.
#include "desk/mail/modMXQuery.h"
#include "tests/desk/mail/MailTestSupport.h"
#include "tests/desk/mail/PrivateResolver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace mailtest;

namespace {

bool g_privateResolver = false;

QString maildirNew() { return peerDir("smtp") + "/maildir/new"; }

class SendMailPeer : public testing::Test {
protected:
    void SetUp() override
    {
        QDir(maildirNew()).removeRecursively();
        QDir().mkpath(maildirNew());
        mail::modMXQuery::reset();
        mail::modMXQuery::setResolvConfPath(peerDir("dns") + "/resolv.conf");
    }
    void prepare(clsSendMail &m)
    {
        m.setConnectTimeout(5);
        m.setMessageTimeout(10);
        m.setSMTPHost(testAddress(4));
        m.setFrom("desk@example.com");
        m.setFromDisplayName("Answering Desk");
        m.setRecipient("client@example.com");
        m.setRecipientDisplayName("The Client");
        m.setSubject("Call for you");
        m.setMessage("Please call back.\r\nThanks.");
    }
    // The one message that arrived, as Python's email package reads it.
    static QJsonObject received()
    {
        const QStringList files = QDir(maildirNew()).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1);
        if (files.isEmpty())
            return {};
        QProcess p;
        p.start("/usr/bin/python3", {qEnvironmentVariable("ARDENA_SOURCE_DIR") + "/tests/fixtures/smtp/parse_message.py",
                                     maildirNew() + "/" + files.first()});
        p.waitForFinished(20000);
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(out).object();
    }
    static QString sha256(const QByteArray &b)
    {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    }
    TempHives hives;
    QTemporaryDir dir;
};

} // namespace

TEST_F(SendMailPeer, PlainMessage)
{
    clsSendMail m;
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

TEST_F(SendMailPeer, AuthenticatedWithNonAsciiAndTwoAttachments)
{
    const QByteArray pdf = QByteArray(150000, '\x01') + QByteArray(3, '\xFF');
    writeFile(dir.filePath("report.pdf"), pdf);
    writeFile(dir.filePath("notes.txt"), "line one\r\nline two\r\n");
    // The euro sign has no place in ISO-8859-1, the label of every header word and of the default body.
    for (const char *charset : {"iso-8859-1", "UTF-8"}) {
        const QString euro = QString(charset) == "UTF-8" ? QString::fromUtf8(" \u20ac") : QString();
        const QString subject = QString::fromUtf8("R\u00fcckruf f\u00fcr Herrn M\u00fcller");
        const QString body = QString::fromUtf8("Gr\u00fc\u00dfe aus K\u00f6ln") + euro + ".";
        QDir(maildirNew()).removeRecursively();
        QDir().mkpath(maildirNew());
        clsSendMail m;
        EventLog log(m);
        prepare(m);
        m.setCharSet(charset);
        m.setUseAuthentication(true);
        m.setUsername("u");
        m.setPassword("p");
        m.setCcRecipient("copy@example.com");
        m.setSubject(subject);
        m.setMessage(body);
        m.setAttachment(dir.filePath("report.pdf") + ";" + dir.filePath("notes.txt"));
        m.Send();
        EXPECT_TRUE(log.lines.contains("Status: Host Login OK!")) << charset;
        EXPECT_EQ(log.lines.last(), "SendSuccesful") << log.lines.join('\n').toStdString();
        const QJsonObject r = received();
        EXPECT_EQ(r["subject"].toString(), subject) << charset;
        EXPECT_EQ(r["text"].toString(), body + "\n") << charset;
        EXPECT_EQ(r["cc"].toArray().first().toString(), "copy@example.com");
        const QJsonArray att = r["attachments"].toArray();
        ASSERT_EQ(att.size(), 2);
        EXPECT_EQ(att[0].toObject()["name"].toString(), "report.pdf");
        EXPECT_EQ(att[0].toObject()["sha256"].toString(), sha256(pdf));
        EXPECT_EQ(att[1].toObject()["name"].toString(), "notes.txt");
        EXPECT_EQ(att[1].toObject()["sha256"].toString(), sha256("line one\r\nline two\r\n"));
    }
}

TEST_F(SendMailPeer, HtmlWithEmbeddedImage)
{
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
    writeFile(dir.filePath("logo.gif"), gif);
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setAsHTML(true);
    m.setMessage("<html><body><img src=\"images/logo.gif\"><p>Call back</p></body></html>");
    m.setAttachment(dir.filePath("logo.gif"));
    m.Send();
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    const QJsonObject r = received();
    EXPECT_EQ(r["content_type"].toString(), "multipart/related");
    EXPECT_TRUE(r["text"].toString().contains("src=\"cid:logo.gif\"")) << r["text"].toString().toStdString();
    const QJsonObject a = r["attachments"].toArray().first().toObject();
    EXPECT_EQ(a["sha256"].toString(), sha256(gif));
    EXPECT_EQ(a["content_id"].toString(), "<logo.gif>");
}

TEST_F(SendMailPeer, WrongPasswordFailsOnce)
{
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setUseAuthentication(true);
    m.setUsername("u");
    m.setPassword("wrong");
    m.Send();
    const QStringList failed = log.starting("SendFailed");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith("SendFailed: 535")) << failed[0].toStdString();
    EXPECT_TRUE(QDir(maildirNew()).isEmpty());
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
    log.lines.removeIf([](const QString &l) { return l.startsWith("Progress: "); });
    EXPECT_EQ(log.lines.mid(0, 3), (QStringList{"Status: Connecting to POP3 Server (" + testAddress(5) + ")...",
                                                "Status: POP3 Authentication Successful...",
                                                "Status: Connecting to SMTP Server (" + testAddress(4) + ")..."}));
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    received();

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

TEST_F(SendMailPeer, NoHostUsesTheMailExchangerOfOurDomain)
{
    if (!g_privateResolver)
        GTEST_SKIP() << "no private resolv.conf (needs root): the name would go to the machine's DNS";
    clsSendMail m;
    EventLog log(m);
    prepare(m);
    m.setSMTPHost("");
    m.Send();
    EXPECT_EQ(log.lines.mid(0, 2), (QStringList{"Status: Performing MX Query",
                                                "Status: Connecting to SMTP Server (mail.example.test)..."}));
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    EXPECT_EQ(m.SMTPHost(), "mail.example.test");
}

TEST_F(SendMailPeer, DriverSendsAndPrintsEvents)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + "/mailDriver",
            {"SMTPHost=" + testAddress(4), "from=desk@example.com", "Recipient=client@example.com",
             "Subject=driver", "Message=hello", "Send"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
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
