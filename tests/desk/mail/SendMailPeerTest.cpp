// Sending to real servers: aiosmtpd as Debian ships it (AUTH LOGIN offered, and a second one
// that requires it), dovecot POP3, dnsmasq for the MX fallback.
#include "desk/mail/modMXQuery.h"
#include "tests/desk/mail/MailTestSupport.h"
#include "tests/desk/mail/PrivateResolver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace mailtest;

namespace {

bool g_privateResolver = false;

QString maildirNew() { return peerDir("smtp") + "/maildir/new"; }
QString authMaildirNew() { return peerDir("smtp-auth") + "/maildir/new"; }
// The server that takes mail only after AUTH LOGIN.
QString authServer() { return testAddress(11); }

class SendMailPeer : public testing::Test {
protected:
    void SetUp() override
    {
        for (const QString &dir : {maildirNew(), authMaildirNew()}) {
            QDir(dir).removeRecursively();
            QDir().mkpath(dir);
        }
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
    // Logs in to the server that requires it.
    void prepareLogin(clsSendMail &m, const QString &password = "p")
    {
        prepare(m);
        m.setSMTPHost(authServer());
        m.setUseAuthentication(true);
        m.setUsername("u");
        m.setPassword(password);
    }
    // The one message that arrived, as Python's email package reads it.
    static QJsonObject received(const QString &dir = maildirNew())
    {
        const QStringList files = QDir(dir).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1);
        if (files.isEmpty())
            return {};
        QProcess p;
        p.start("/usr/bin/python3", {qEnvironmentVariable("ARDENA_SOURCE_DIR") + "/tests/fixtures/smtp/parse_message.py",
                                     dir + "/" + files.first()});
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

TEST_F(SendMailPeer, LoginToAServerThatRequiresIt)
{
    clsSendMail m;
    EventLog log(m);
    prepareLogin(m);
    m.Send();
    EXPECT_TRUE(log.lines.contains("Status: Host Login OK!")) << log.lines.join('\n').toStdString();
    EXPECT_EQ(log.lines.last(), "SendSuccesful");
    EXPECT_EQ(received(authMaildirNew())["subject"].toString(), "Call for you");
}

TEST_F(SendMailPeer, RequiredLoginRefusedOrMissingFailsOnce)
{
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
        m.setUseAuthentication(row.login);
        m.Send();
        EXPECT_EQ(log.starting("SendFailed"), QStringList{row.failure});
        EXPECT_TRUE(log.starting("SendSuccesful").isEmpty());
        EXPECT_TRUE(QDir(authMaildirNew()).isEmpty());
    }
}

// Subject, names, body and file names in every kind of text arrive as typed.
TEST_F(SendMailPeer, TextsAndFileNamesUnderEachCharSet)
{
    const QByteArray pdf = QByteArray(150000, '\x01') + QByteArray(3, '\xFF');
    const QString fileName = QString::fromUtf8("Angebot für Łódź 東京.pdf");
    writeFile(dir.filePath(fileName), pdf);
    writeFile(dir.filePath("notes.txt"), "line one\r\nline two\r\n");
    const QString subject = QString::fromUtf8("Angebot – „Preis“ 5 € für Łódź");
    const QString name = QString::fromUtf8("Paweł Łódź");
    const QString body = QString::fromUtf8("— „Zitat“ €, Grüße aus Köln.\n.Punkt\n") + QString::fromUtf8("Grüße ").repeated(400);
    for (const char *charset : {"ISO-8859-1", "ISO-8859-2", "UTF-8"}) {
        SCOPED_TRACE(charset);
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
        m.setAttachment(dir.filePath(fileName) + ";" + dir.filePath("notes.txt"));
        m.Send();
        EXPECT_EQ(log.lines.last(), "SendSuccesful") << log.lines.join('\n').toStdString();
        const QJsonObject r = received(authMaildirNew());
        EXPECT_EQ(r["subject"].toString(), subject);
        EXPECT_EQ(r["from_name"].toString(), name);
        EXPECT_EQ(r["to_names"].toArray().first().toString(), name);
        // The long line comes back broken after blanks, nothing lost.
        EXPECT_EQ(r["text"].toString().remove('\n'), QString(body + "\n").remove('\n'));
        EXPECT_TRUE(r["text"].toString().startsWith(QString(body).section('\n', 0, 1) + "\n"));
        EXPECT_EQ(r["cc"].toArray().first().toString(), "copy@example.com");
        const QJsonArray att = r["attachments"].toArray();
        ASSERT_EQ(att.size(), 2);
        EXPECT_EQ(att[0].toObject()["name"].toString(), fileName);
        EXPECT_EQ(att[0].toObject()["param_name"].toString(), fileName);
        EXPECT_EQ(att[0].toObject()["sha256"].toString(), sha256(pdf));
        EXPECT_EQ(att[1].toObject()["name"].toString(), "notes.txt");
        EXPECT_EQ(att[1].toObject()["sha256"].toString(), sha256("line one\r\nline two\r\n"));
    }
}

// Sizes around the line lengths of both encodings: 45 bytes a UU line, 57 a
// Base64 line, 11400 a Base64 chunk. A UU line of 14 bytes starts with ".".
TEST_F(SendMailPeer, AttachmentSizesArriveByteExact)
{
    QList<int> sizes{0, 1, 13, 14, 15, 11399, 11400, 11401};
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
        for (qsizetype i = 0; i < got.size(); ++i) {
            const QString name = got[i].toObject()["name"].toString();
            EXPECT_EQ(name, QString("s%1.bin").arg(sizes[i]));
            EXPECT_EQ(got[i].toObject()["sha256"].toString(), sums[name]) << name.toStdString();
        }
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
