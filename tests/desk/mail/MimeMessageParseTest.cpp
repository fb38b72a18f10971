// Composed messages read back by Python's email package: same subject,
// addresses, text and attachment bytes.
#include "desk/mail/MimeMessage.h"

#include "desk/mail/DotStuffer.h"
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

#include "tests/desk/mail/MailTestSupport.h"
#include "tests/support/TimeBounds.h"

using namespace mime;

namespace {

// Prints what a mail reader sees: decoded headers, the text a reader shows
// (HTML preferred), every part with a file name, and the parser's defects.
const char *const kReader = R"py(
import base64, email, json, sys
from email import policy
from email.header import decode_header, make_header
from email.utils import getaddresses
data = open(sys.argv[1], 'rb').read()
msg = email.message_from_bytes(data, policy=policy.default)
raw = email.message_from_bytes(data)
# Display names as RFC 2047 reads them: the blanks between adjacent encoded
# words are dropped (the default policy's address parser keeps one there).
def addresses(name):
    return [[str(make_header(decode_header(n))), a] for n, a in getaddresses(raw.get_all(name, []))]
defects = [type(d).__name__ for d in msg.defects]
parts = []
for part in msg.walk():
    defects += [type(d).__name__ for d in part.defects]
    if part.get_filename():
        parts.append({'name': part.get_filename(), 'type': part.get_content_type(),
                      'cid': str(part['Content-ID'] or ''), 'param': part.get_param('name'),
                      'data': base64.b64encode(part.get_payload(decode=True)).decode()})
body = msg.get_body(preferencelist=('html', 'plain'))
print(json.dumps({'subject': str(msg['subject']), 'from': addresses('from'), 'to': addresses('to'),
                  'cc': addresses('cc'), 'type': msg.get_content_type(),
                  'text': body.get_content().replace('\r\n', '\n'), 'textType': body.get_content_type(),
                  'charset': body.get_content_charset(),
                  'parts': parts, 'defects': defects}))
)py";

class MimeMessageParseTest : public ::testing::Test {
protected:
    // Writes the composed bytes to message.eml in the fixture's temporary directory, runs kReader
    // over that file and returns the JSON object the script prints. Each call overwrites the same
    // path, so loops reuse one file. Any text on standard error, such as a Python traceback, fails
    // the test and is printed. If the process outlasts test::kHangGuardMs or prints no valid JSON,
    // the returned object is empty and every later field check fails.
    QJsonObject Read(const QByteArray &message)
    {
        const QString path = dir.filePath(QStringLiteral("message.eml"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(message);
        f.close();
        QProcess python;
        // The script goes in through -c and the message path becomes sys.argv[1], so no script
        // file has to be written.
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kReader), path});
        EXPECT_TRUE(python.waitForFinished(test::kHangGuardMs));
        const QByteArray err = python.readAllStandardError();
        EXPECT_TRUE(err.isEmpty()) << err.constData();
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

    // Puts every attachment in the same temporary directory as message.eml.
    QString File(const QString &name, const QByteArray &bytes) { return WriteMimeTestFile(dir, name, bytes); }

    // Builds the [[name, address]] shape that addresses() in kReader emits for a header holding
    // one mailbox.
    static QJsonArray Mailbox(const QString &name, const QString &address)
    {
        return QJsonArray{QJsonArray{name, address}};
    }

    // Attachment bytes come back base64 encoded in the JSON. Comparing them with B64 of the source
    // bytes checks them byte for byte.
    static QString Data(const QJsonValue &part) { return part[QStringLiteral("data")].toString(); }
    static QString B64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

    // Baseline input with non-ASCII display names for From and the first To. The second To address
    // has no name, because toNames is shorter than toList. The Cc name contains double quotes that
    // the header has to escape. Tests overwrite only the fields they vary.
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

    // Removed together with its files when the fixture is destroyed after each test.
    QTemporaryDir dir;
};

} // namespace

// What a reader shows is what was typed, whatever the text and the CharSet.
TEST_F(MimeMessageParseTest, EveryTextUnderEveryCharSetReadsBackAsTyped)
{
    const struct {
        const char *name;
        QString text;
    } texts[] = {
        {"ascii", QStringLiteral("Call back, please.")},
        {"latin1", QString::fromUtf8("Grüße aus Köln, Frau Öztürk (äöüß)")},
        {"windows-1252-only", QString::fromUtf8("Angebot – „Preis“ 5 € — ‹Zitat› …")},
        {"non-european", QString::fromUtf8("„Preis“ 5 € für Łódź, Привет, 東京 😀")},
    };
    // The subject is longer than one encoded word.
    const QString subjectTail = QString::fromUtf8(" – Rückruf erbeten, Paweł Łódź, 東京");
    // Three CharSets times four texts gives twelve composed messages. The windows-1252-only and
    // non-european texts do not fit ISO-8859-1 or ISO-8859-2, so the composer must still produce
    // headers, body and file name that decode back to the typed text.
    for (const char *charSet : {"ISO-8859-1", "ISO-8859-2", "UTF-8"}) {
        for (const auto &t : texts) {
            // Tags each failure with its CharSet and text row, for example "UTF-8 latin1".
            SCOPED_TRACE(std::string(charSet) + " " + t.name);
            MimeMessageInput in = Input();
            in.charSet = QString::fromLatin1(charSet);
            in.subject = t.text + subjectTail;
            in.fromDisplayName = t.text;
            in.toNames = {t.text};
            // A line starting with a dot and a line holding only a dot are what SMTP dot-stuffing
            // alters. The ComposeMimeMessage output is read here without stuffing, so both lines
            // must come back unchanged.
            const QString body = t.text + QStringLiteral("\n.Punkt am Anfang\n.\nEnde\n");
            in.message = PrepareBody(body);
            // The file holds only "data", but its name is the test text plus ".txt". The non-ASCII
            // name must therefore survive in both the filename and the name parameter.
            in.attachments = {{File(QStringLiteral("a.bin"), "data"), t.text + QStringLiteral(".txt"), false}};
            const QJsonObject read = Read(ComposeMimeMessage(in));
            // A defect recorded by the Python parser on the message or on any part fails the row.
            EXPECT_EQ(read[QStringLiteral("defects")].toArray(), QJsonArray());
            EXPECT_EQ(read[QStringLiteral("subject")].toString(), t.text + subjectTail);
            EXPECT_EQ(read[QStringLiteral("from")].toArray(), Mailbox(t.text, QStringLiteral("desk@answer.example")));
            EXPECT_EQ(read[QStringLiteral("to")].toArray()[0], (QJsonArray{t.text, QStringLiteral("boss@client.example")}));
            // The reader sees one more line end than was typed, because the composer ends the body
            // with a line break after the typed trailing newline.
            EXPECT_EQ(read[QStringLiteral("text")].toString(), body + QLatin1Char('\n'));
            const QJsonValue part = read[QStringLiteral("parts")].toArray()[0];
            EXPECT_EQ(part[QStringLiteral("name")].toString(), t.text + QStringLiteral(".txt"));
            EXPECT_EQ(part[QStringLiteral("param")].toString(), t.text + QStringLiteral(".txt"));
        }
    }
}

// Each row pairs a requested CharSet and a text with the label the reader must find on the body.
// ISO-8859-1 stays when the text fits it, becomes windows-1252 when only that code page holds the
// characters, and becomes utf-8 when neither does. ISO-8859-2 likewise moves to utf-8 once the
// euro sign is added. In every row the decoded text must still match.
TEST_F(MimeMessageParseTest, BodyLabelNamesItsBytes)
{
    const struct {
        const char *charSet;
        QString text;
        const char *label;
    } rows[] = {
        {"iso-8859-1", QString::fromUtf8("Grüße"), "iso-8859-1"},
        {"iso-8859-1", QString::fromUtf8("— „Zitat“ €"), "windows-1252"},
        {"iso-8859-1", QString::fromUtf8("Łódź"), "utf-8"},
        {"ISO-8859-2", QString::fromUtf8("Łódź"), "iso-8859-2"},
        {"ISO-8859-2", QString::fromUtf8("Łódź €"), "utf-8"},
        {"UTF-8", QStringLiteral("plain"), "utf-8"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.charSet) + " " + row.text.toStdString());
        MimeMessageInput in = Input();
        in.charSet = QString::fromLatin1(row.charSet);
        in.message = PrepareBody(row.text);
        const QJsonObject read = Read(ComposeMimeMessage(in));
        EXPECT_EQ(read[QStringLiteral("charset")].toString(), QString::fromLatin1(row.label));
        EXPECT_EQ(read[QStringLiteral("text")].toString(), row.text + QLatin1Char('\n'));
    }
}

// Servers take lines of 1000 bytes with their CR LF, the stuffed dot included.
TEST_F(MimeMessageParseTest, LongLinesFitOnTheWire)
{
    // "Grüße " repeated 400 times makes one 2400-character line. The dotted line is 2000
    // characters and starts with a dot. Both are far beyond the 1000-byte limit.
    const QString line = QString::fromUtf8("Grüße ").repeated(400);
    const QString dotted = QLatin1Char('.') + QString(1999, QLatin1Char('x'));
    for (const char *charSet : {"ISO-8859-1", "UTF-8"}) {
        SCOPED_TRACE(charSet);
        MimeMessageInput in = Input();
        in.charSet = QString::fromLatin1(charSet);
        // A 950-character subject cannot fit one header line, so it has to be folded and still
        // read back whole.
        in.subject = QString(950, QLatin1Char('s'));
        in.message = PrepareBody(line + QLatin1Char('\n') + dotted);
        const QByteArray message = ComposeMimeMessage(in);
        DotStuffer stuffer;
        // The message is dot-stuffed as it would go on the wire. Splitting on LF leaves each CR in
        // place, so size plus one counts the full CR LF, and the stuffed dot must fit as well.
        for (const QByteArray &wire : stuffer.stuff(message).split('\n'))
            EXPECT_LE(wire.size() + 1, 1000) << wire.left(20).constData();
        const QJsonObject read = Read(message);
        EXPECT_EQ(read[QStringLiteral("subject")].toString(), in.subject);
        // Line breaks that the composer adds to shorten lines are removed before comparing, so
        // only the characters and their order are checked.
        EXPECT_EQ(read[QStringLiteral("text")].toString().remove(QLatin1Char('\n')), line + dotted);
    }
}

// ComposeMimeMessage alone turns the local image path in src into a cid reference named after the
// attachment and wraps the message as multipart/related.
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
    // Stops the test before parts[0] is indexed if the reader found no attachment.
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0][QStringLiteral("name")].toString(), QStringLiteral("logo.gif"));
    EXPECT_EQ(parts[0][QStringLiteral("type")].toString(), QStringLiteral("image/gif"));
    // The Content-ID header keeps its angle brackets, while the src reference uses the bare name
    // after "cid:".
    EXPECT_EQ(parts[0][QStringLiteral("cid")].toString(), QStringLiteral("<logo.gif>"));
    EXPECT_EQ(Data(parts[0]), B64(image));
}

TEST_F(MimeMessageParseTest, TwoAttachments)
{
    // 102417 bytes from a fixed seed, so every run sends the same data while still covering
    // arbitrary byte values, NUL included.
    QByteArray binary(100 * 1024 + 17, '\0');
    QRandomGenerator generator(6);
    for (char &c : binary)
        c = char(generator.bounded(256));
    // The comparison of decoded bytes shows that a text attachment keeps its mixed CR LF and bare
    // LF line ends and is not normalised.
    const QByteArray lines = QByteArray("line one\r\nline two\n").repeated(19); // line ends come back byte for byte
    MimeMessageInput in = Input();
    in.subject = QStringLiteral("Two files");
    in.message = PrepareBody(QStringLiteral("See attached."));
    in.attachments = {{File(QStringLiteral("scan.pdf"), binary), QStringLiteral("scan.pdf"), false},
                      {File(QStringLiteral("list.txt"), lines), QStringLiteral("list.txt"), false}};
    const QJsonObject read = Read(ComposeMimeMessage(in));
    EXPECT_EQ(read[QStringLiteral("defects")].toArray(), QJsonArray());
    EXPECT_EQ(read[QStringLiteral("type")].toString(), QStringLiteral("multipart/mixed"));
    // The body is not listed among parts because it has no file name. Only the two attachments
    // appear.
    EXPECT_EQ(read[QStringLiteral("text")].toString(), QStringLiteral("See attached.\n"));
    const QJsonArray parts = read[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0][QStringLiteral("name")].toString(), QStringLiteral("scan.pdf"));
    EXPECT_EQ(parts[0][QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(Data(parts[0]), B64(binary));
    EXPECT_EQ(parts[1][QStringLiteral("name")].toString(), QStringLiteral("list.txt"));
    EXPECT_EQ(Data(parts[1]), B64(lines));
}
