// Composed messages read back by Python's email package: same subject,
// addresses, text and attachment bytes.
#include "desk/mail/MimeMessage.h"

#include "desk/mail/MimeBody.h"
#include "tests/desk/mail/MimeTestFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mime;

namespace {

// Prints what a mail reader sees: decoded headers, the text a reader shows
// (HTML preferred), every part with a file name, and the parser's defects.
const char *const kReader = R"py(
import base64, email, json, sys
from email import policy
msg = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=policy.default)
def addresses(name):
    h = msg[name]
    return [[a.display_name, a.addr_spec] for a in h.addresses] if h is not None else []
defects = [type(d).__name__ for d in msg.defects]
parts = []
for part in msg.walk():
    defects += [type(d).__name__ for d in part.defects]
    if part.get_filename():
        parts.append({'name': part.get_filename(), 'type': part.get_content_type(),
                      'cid': str(part['Content-ID'] or ''),
                      'data': base64.b64encode(part.get_payload(decode=True)).decode()})
body = msg.get_body(preferencelist=('html', 'plain'))
print(json.dumps({'subject': str(msg['subject']), 'from': addresses('from'), 'to': addresses('to'),
                  'cc': addresses('cc'), 'type': msg.get_content_type(),
                  'text': body.get_content().replace('\r\n', '\n'), 'textType': body.get_content_type(),
                  'parts': parts, 'defects': defects}))
)py";

class MimeMessageParseTest : public ::testing::Test {
protected:
    QJsonObject Read(const QByteArray &message)
    {
        const QString path = dir.filePath(QStringLiteral("message.eml"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(message);
        f.close();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kReader), path});
        EXPECT_TRUE(python.waitForFinished(30000));
        const QByteArray err = python.readAllStandardError();
        EXPECT_TRUE(err.isEmpty()) << err.constData();
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

    QString File(const QString &name, const QByteArray &bytes) { return WriteMimeTestFile(dir, name, bytes); }

    static QJsonArray Mailbox(const QString &name, const QString &address)
    {
        return QJsonArray{QJsonArray{name, address}};
    }

    static QString Data(const QJsonValue &part) { return part[QStringLiteral("data")].toString(); }
    static QString B64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

    MimeMessageInput Input()
    {
        MimeMessageInput in;
        in.from = QStringLiteral("desk@answer.example");
        in.fromDisplayName = QString::fromUtf8("Büro Süd");
        in.toList = {QStringLiteral("boss@client.example"), QStringLiteral("plain@client.example")};
        in.toNames = {QString::fromUtf8("Jörg Müller")};
        in.ccList = {QStringLiteral("cc@client.example")};
        in.ccNames = {QStringLiteral("Carbon \"CC\" Copy")};
        in.localHostName = QStringLiteral("desk1.answer.example");
        return in;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(MimeMessageParseTest, NonAsciiSubjectAndBody)
{
    const QString subject = QString::fromUtf8("Rückruf erbeten: Frau Öztürk wegen der Überweisung vom März, "
                                              "bitte heute noch anrufen (äöüß)");
    const QString text = QString::fromUtf8("Grüße aus der Zentrale.\n.Punkt am Anfang\n\nAnruf um 14:05 Uhr; Kosten 5 €.\n");
    for (const char *charSet : {"iso-8859-1", "UTF-8"}) {
        SCOPED_TRACE(charSet);
        MimeMessageInput in = Input();
        in.subject = subject;
        in.message = PrepareBody(text);
        in.charSet = QString::fromLatin1(charSet);
        const QJsonObject read = Read(ComposeMimeMessage(in));
        EXPECT_EQ(read[QStringLiteral("defects")].toArray(), QJsonArray());
        EXPECT_EQ(read[QStringLiteral("subject")].toString(), subject);
        EXPECT_EQ(read[QStringLiteral("from")].toArray(), Mailbox(QString::fromUtf8("Büro Süd"), QStringLiteral("desk@answer.example")));
        EXPECT_EQ(read[QStringLiteral("to")].toArray(),
                  (QJsonArray{QJsonArray{QString::fromUtf8("Jörg Müller"), QStringLiteral("boss@client.example")},
                              QJsonArray{QStringLiteral("plain@client.example"), QStringLiteral("plain@client.example")}}));
        EXPECT_EQ(read[QStringLiteral("cc")].toArray(), Mailbox(QStringLiteral("Carbon \"CC\" Copy"), QStringLiteral("cc@client.example")));
        EXPECT_EQ(read[QStringLiteral("type")].toString(), QStringLiteral("text/plain"));
        // The dot-stuffed line reads back with two dots: the server removes one.
        QString expected = text;
        expected.replace(QStringLiteral("\n.Punkt"), QStringLiteral("\n..Punkt"));
        // ISO-8859-1 readers see the Windows-1252 euro byte as U+0080.
        if (QLatin1String(charSet) == QLatin1String("iso-8859-1"))
            expected.replace(QChar(0x20AC), QChar(0x80));
        EXPECT_EQ(read[QStringLiteral("text")].toString(), expected + QLatin1Char('\n'));
    }
}

TEST_F(MimeMessageParseTest, HtmlWithEmbeddedImage)
{
    QByteArray image = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    MimeMessageInput in = Input();
    in.subject = QStringLiteral("HTML message");
    in.asHTML = true;
    in.message = PrepareBody(QStringLiteral("<html><body><p>Logo:</p><img src=\"C:\\Ardena\\images\\logo.gif\"></body></html>"));
    in.attachments = {{File(QStringLiteral("logo.gif"), image), QStringLiteral("logo.gif"), false}};
    const QJsonObject read = Read(ComposeMimeMessage(in));
    EXPECT_EQ(read[QStringLiteral("defects")].toArray(), QJsonArray());
    EXPECT_EQ(read[QStringLiteral("type")].toString(), QStringLiteral("multipart/related"));
    EXPECT_EQ(read[QStringLiteral("textType")].toString(), QStringLiteral("text/html"));
    EXPECT_EQ(read[QStringLiteral("text")].toString(),
              QStringLiteral("<html><body><p>Logo:</p><img src=\"cid:logo.gif\"></body></html>\n"));
    const QJsonArray parts = read[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0][QStringLiteral("name")].toString(), QStringLiteral("logo.gif"));
    EXPECT_EQ(parts[0][QStringLiteral("type")].toString(), QStringLiteral("image/gif"));
    EXPECT_EQ(parts[0][QStringLiteral("cid")].toString(), QStringLiteral("<logo.gif>"));
    EXPECT_EQ(Data(parts[0]), B64(image));
}

TEST_F(MimeMessageParseTest, TwoAttachments)
{
    QByteArray binary(100 * 1024 + 17, '\0');
    QRandomGenerator generator(6);
    for (char &c : binary)
        c = char(generator.bounded(256));
    const QByteArray lines = QByteArray("line one\r\nline two\n").repeated(19); // line ends come back byte for byte
    MimeMessageInput in = Input();
    in.subject = QStringLiteral("Two files");
    in.message = PrepareBody(QStringLiteral("See attached."));
    in.attachments = {{File(QStringLiteral("scan.pdf"), binary), QStringLiteral("scan.pdf"), false},
                      {File(QStringLiteral("list.txt"), lines), QStringLiteral("list.txt"), false}};
    const QJsonObject read = Read(ComposeMimeMessage(in));
    EXPECT_EQ(read[QStringLiteral("defects")].toArray(), QJsonArray());
    EXPECT_EQ(read[QStringLiteral("type")].toString(), QStringLiteral("multipart/mixed"));
    EXPECT_EQ(read[QStringLiteral("text")].toString(), QStringLiteral("See attached.\n"));
    const QJsonArray parts = read[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0][QStringLiteral("name")].toString(), QStringLiteral("scan.pdf"));
    EXPECT_EQ(parts[0][QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(Data(parts[0]), B64(binary));
    EXPECT_EQ(parts[1][QStringLiteral("name")].toString(), QStringLiteral("list.txt"));
    EXPECT_EQ(Data(parts[1]), B64(lines));
}
