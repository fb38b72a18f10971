// Message layout, attachments, failures while writing, and the size estimate.
#include "desk/mail/MimeMessage.h"

#include "desk/mail/MimeBody.h"
#include "tests/desk/mail/MimeTestFiles.h"

#include <QByteArrayList>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace mime;

namespace {

// The composer is expected to write exactly this boundary, so tests can count and locate part
// delimiters by plain string search.
const QByteArray kBoundary = "----_=_NextPart_000_000092FA.037F8D9C";

class MimeMessageTest : public ::testing::Test {
protected:
    // Baseline plain message with a fixed send time one hour east of UTC and a fixed host name, so
    // the Date header and the host part of Message-ID are predictable.
    MimeMessageInput Plain()
    {
        MimeMessageInput in;
        in.from = QStringLiteral("desk@answer.example");
        in.fromDisplayName = QStringLiteral("Answering Desk");
        in.toList = {QStringLiteral("boss@client.example")};
        in.toNames = {QStringLiteral("The Boss")};
        in.subject = QStringLiteral("Call from 0301234");
        in.message = PrepareBody(QStringLiteral("Please call back.\nThanks"));
        in.when = QDateTime(QDate(2003, 1, 5), QTime(14, 5, 9), QTimeZone(3600));
        in.localHostName = QStringLiteral("desk1.answer.example");
        return in;
    }

    QString File(const QString &name, const QByteArray &bytes) { return WriteMimeTestFile(dir, name, bytes); }

    // Deterministic filler where byte i is (i * 31 + 7) mod 256. Since 31 is odd, any 256
    // consecutive bytes hold every byte value exactly once. For i = 0, 1, 2 the bytes are 7, 38
    // and 69.
    static QByteArray Bytes(int count)
    {
        QByteArray b;
        for (int i = 0; i < count; ++i)
            b.append(char((i * 31 + 7) & 0xFF));
        return b;
    }

    // Removed together with its files when the fixture is destroyed after each test.
    QTemporaryDir dir;
};

// Splits on LF and drops a trailing CR, so CR LF and bare LF give the same lines. A message ending
// in CR LF gives a final empty entry, which the expected lists include.
QByteArrayList Lines(const QByteArray &message)
{
    QByteArrayList lines = message.split('\n');
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

// Socket that closes after `openWrites` pieces.
class ClosingSink : public MimeBufferSink {
public:
    // left is the number of writes still allowed through.
    explicit ClosingSink(int openWrites) : left(openWrites) {}
    // The post-decrement decides before counting down. With left = 2 the first two calls forward
    // and the third returns false. left keeps falling below zero after that, so with a large start
    // value the number of writes used is the start value minus left.
    bool sendData(const QByteArray &bytes) override { return left-- > 0 && MimeBufferSink::sendData(bytes); }
    // Counts fail calls, so tests can check that a failure is reported exactly once, and then
    // hands the description on to the buffer sink.
    void fail(const QString &description) override
    {
        ++failures;
        MimeBufferSink::fail(description);
    }
    int left;
    int failures = 0;
};

} // namespace

TEST_F(MimeMessageTest, PlainMessageLayout)
{
    const QByteArray message = ComposeMimeMessage(Plain());
    // Body line ends become CR LF, and the body always ends with one.
    ASSERT_TRUE(message.endsWith("Please call back.\r\nThanks\r\n"));
    // Once every CR LF is removed, any LF left would be a bare one.
    EXPECT_FALSE(QByteArray(message).replace("\r\n", "").contains('\n')); // no bare LF
    const QByteArrayList lines = Lines(ComposeMimeMessage(Plain()));
    // Guards lines[0] and mid(1) before they are indexed.
    ASSERT_GE(lines.size(), 13);
    // Message-ID carries the send time converted to UTC with milliseconds: 14:05:09 at +0100 reads
    // 130509000. It is followed by a 20-character token and the local host name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Message-ID: <20030105130509000\\.[A-Za-z0-8]{20}@desk1\\.answer\\.example>$"))
                    .match(QString::fromLatin1(lines[0])).hasMatch());
    const QByteArrayList expected = {
        "From: \"Answering Desk\" <desk@answer.example>",
        "To: \"The Boss\" <boss@client.example>",
        "Subject: Call from 0301234",
        "Date: Sun, 5 Jan 2003 14:05:09 +0100",
        "MIME-Version: 1.0",
        "Content-Type: text/plain;",
        "\tcharset=\"iso-8859-1\"",
        "Content-Transfer-Encoding: 7bit",
        "",
        "Please call back.",
        "Thanks",
        "",
    };
    // Checks the exact header order and the charset parameter folded onto a tab-indented
    // continuation line.
    EXPECT_EQ(lines.mid(1), expected);
}

TEST_F(MimeMessageTest, OptionalHeaders)
{
    MimeMessageInput in = Plain();
    // A blank display name falls back to the bare address. To and Cc entries without a name do the
    // same.
    in.fromDisplayName = QStringLiteral("  ");
    in.toList << QStringLiteral("second@client.example");
    in.ccList = {QStringLiteral("cc@client.example")};
    in.bccList = {QStringLiteral("hidden@client.example")};
    in.replyToAddress = QStringLiteral("office@answer.example");
    in.priority = 1;
    in.priorityText = QStringLiteral("High");
    in.receipt = true;
    in.asHTML = true;
    // Set without PrepareBody, yet it still reaches the output as one line ended by CR LF.
    in.message = QStringLiteral("<p>Hi</p>");
    in.contentBase = QStringLiteral("http://answer.example/");
    // timeZoneText replaces the zone in the Date header, while the clock time stays 14:05:09.
    in.timeZoneText = QStringLiteral("+0000");
    const QByteArray message = ComposeMimeMessage(in);
    const QByteArrayList lines = Lines(message);
    const QByteArrayList expected = {
        "From: \"desk@answer.example\" <desk@answer.example>",
        "To: \"The Boss\" <boss@client.example>, ",
        "\t\"second@client.example\" <second@client.example>",
        "Cc: \"cc@client.example\" <cc@client.example>",
        "Subject: Call from 0301234",
        "Reply-to: <office@answer.example>",
        "Date: Sun, 5 Jan 2003 14:05:09 +0000",
        "MIME-Version: 1.0",
        "X-Priority: 1",
        "X-MSMail-Priority: High",
        "Disposition-Notification-To: \"desk@answer.example\" <desk@answer.example>",
        "Content-Type: text/html;",
        "\tcharset=\"iso-8859-1\"",
        "Content-Transfer-Encoding: 7bit",
        "Content-Base: \"http://answer.example/\"",
        "",
        "<p>Hi</p>",
        "",
    };
    EXPECT_EQ(lines.mid(1), expected);
    // Bcc addresses never appear anywhere in the composed bytes.
    EXPECT_FALSE(message.contains("hidden@"));
}

TEST_F(MimeMessageTest, BodyInTheCharSetsCodePage)
{
    MimeMessageInput in = Plain();
    in.message = QString::fromUtf8("Grüße, 5 €");
    in.charSet = QStringLiteral("UTF-8");
    QByteArray message = ComposeMimeMessage(in);
    // A UTF-8 body is labelled as given and sent as 8bit.
    EXPECT_TRUE(message.contains("\tcharset=\"UTF-8\"\r\nContent-Transfer-Encoding: 8bit\r\n"));
    EXPECT_TRUE(message.endsWith("\r\n\r\nGr\xc3\xbc\xc3\x9f" "e, 5 \xe2\x82\xac\r\n"));

    // The euro sign needs Windows-1252: the bytes stay, the label says so.
    in.charSet = QStringLiteral("iso-8859-1");
    message = ComposeMimeMessage(in);
    EXPECT_TRUE(message.contains("\tcharset=\"windows-1252\"\r\nContent-Transfer-Encoding: 8bit\r\n"));
    // With ISO-8859-1 requested, ü and ß become FC and DF, and the euro sign becomes 80. Only
    // windows-1252 defines that byte, hence the label.
    EXPECT_TRUE(message.endsWith("\r\n\r\nGr\xfc\xdf" "e, 5 \x80\r\n"));
}

// Each injected CR or LF tries to start a new header line. None may survive at the start of a
// line.
TEST_F(MimeMessageTest, HeaderValuesCannotAddHeaderLines)
{
    MimeMessageInput in = Plain();
    in.subject = QStringLiteral("Hi\r\nBcc: victim@else.example");
    in.fromDisplayName = QStringLiteral("Desk\nX-Evil: 1");
    in.toNames = {QStringLiteral("Boss\rX-Evil: 2")};
    in.replyToAddress = QStringLiteral("a@b.example>\r\nX-Evil: 3");
    in.attachments = {{File(QStringLiteral("a.txt"), "x"), QStringLiteral("a.txt\r\nX-Evil: 4"), false}};
    const QByteArray message = ComposeMimeMessage(in);
    for (const QByteArray &line : Lines(message)) {
        EXPECT_FALSE(line.startsWith("X-Evil")) << line.constData();
        EXPECT_FALSE(line.startsWith("Bcc")) << line.constData();
    }
    // CR and LF in a header value each become a space, so "Hi\r\nBcc" stays on the Subject line as
    // "Hi  Bcc".
    EXPECT_TRUE(message.contains("\r\nSubject: Hi  Bcc: victim@else.example\r\n"));
}

TEST_F(MimeMessageTest, TwoAttachmentsInBase64)
{
    MimeMessageInput in = Plain();
    in.attachments = {{File(QStringLiteral("report.pdf"), Bytes(100)), QStringLiteral("report.pdf"), false},
                      {File(QStringLiteral("notes"), "hello"), QStringLiteral("notes"), false}};
    MimeBufferSink sink;
    // WriteMimeMessage streams into the sink, which also collects the status texts.
    ASSERT_TRUE(WriteMimeMessage(in, sink));
    const QByteArrayList lines = Lines(sink.data);
    // Three opening delimiters, one for the text part and one per attachment, and one closing
    // delimiter at the end.
    EXPECT_EQ(lines.count("--" + kBoundary), 3);
    EXPECT_EQ(lines.count("--" + kBoundary + "--"), 1);
    EXPECT_EQ(sink.statusTexts, (QStringList{QStringLiteral("Sending Attachment, report.pdf..."),
                                             QStringLiteral("Sending Attachment, notes...")}));
    const QByteArray expectedHeader = "MIME-Version: 1.0\r\n"
                                      "Content-Type: multipart/mixed;\r\n"
                                      "\tboundary=\"" + kBoundary + "\"\r\n"
                                      "\r\n"
                                      "This is a multi-part message in MIME format.\r\n"
                                      "\r\n"
                                      "--" + kBoundary + "\r\n"
                                      "Content-Type: text/plain;\r\n";
    EXPECT_TRUE(sink.data.contains(expectedHeader));
    // 100 bytes give 136 base64 characters, written as a 76-character line and a 60-character
    // line.
    const QByteArray b64 = Bytes(100).toBase64();
    const QByteArray firstPart = "Thanks\r\n"
                                 "\r\n"
                                 "--" + kBoundary + "\r\n"
                                 "Content-Type: application/pdf;\r\n"
                                 "\tname=\"report.pdf\"\r\n"
                                 "Content-Transfer-Encoding: base64\r\n"
                                 "Content-Disposition: attachment;\r\n"
                                 "\tfilename=\"report.pdf\"\r\n"
                                 "\r\n" + b64.left(76) + "\r\n" + b64.mid(76) + "\r\n"
                                 "\r\n"
                                 "--" + kBoundary + "\r\n"
                                 "Content-Type: application/octet-stream;\r\n";
    EXPECT_TRUE(sink.data.contains(firstPart));
    // The second file, with no extension, is labelled application/octet-stream, and its five bytes
    // encode to aGVsbG8=.
    EXPECT_TRUE(sink.data.endsWith("aGVsbG8=\r\n\r\n--" + kBoundary + "--\r\n"));
}

TEST_F(MimeMessageTest, LargeAttachmentHasNoEmptyLineBetweenChunks)
{
    MimeMessageInput in = Plain();
    // 22857 bytes: two full 11400-byte pieces plus 57 left over.
    const QByteArray file = Bytes(11400 * 2 + 57);
    in.attachments = {{File(QStringLiteral("big.bin"), file), QStringLiteral("big.bin"), false}};
    // Records the size of each chunk passed to sendChunk, then forwards the chunk to sendData.
    struct ChunkSink : MimeBufferSink {
        bool sendChunk(const QByteArray &bytes) override
        {
            chunks << bytes.size();
            return sendData(bytes);
        }
        QList<qsizetype> chunks;
    } sink;
    ASSERT_TRUE(WriteMimeMessage(in, sink));
    // 11400 bytes encode to 15200 characters in 200 lines of 76, plus 400 bytes of CR LF, giving
    // 15600 per full chunk. The last 57 bytes make one 76-character line plus CR LF, 78 in all.
    EXPECT_EQ(sink.chunks, (QList<qsizetype>{15200 + 400, 15200 + 400, 76 + 2}));
    // 22 is the length of the searched text, so start points at the first base64 character.
    const qsizetype start = sink.data.indexOf("filename=\"big.bin\"\r\n\r\n") + 22;
    const qsizetype end = sink.data.indexOf("\r\n\r\n--" + kBoundary + "--");
    EXPECT_EQ(QByteArray::fromBase64(sink.data.mid(start, end - start)), file);
    // Consecutive chunks must join without an empty line between them.
    EXPECT_FALSE(sink.data.mid(start, end - start).contains("\r\n\r\n"));
}

TEST_F(MimeMessageTest, HtmlWithEmbeddedImageIsRelated)
{
    MimeMessageInput in = Plain();
    in.asHTML = true;
    in.message = QStringLiteral("<html><body><img src=\"images/logo.gif\"> logo.gif</body></html>");
    in.attachments = {{File(QStringLiteral("logo.gif"), "GIF89a"), QStringLiteral("logo.gif"), false},
                      {File(QStringLiteral("list.txt"), "1"), QStringLiteral("list.txt"), false}};
    // EmbedHTMLImages returns true here because an img src names the logo.gif attachment.
    EXPECT_TRUE(EmbedHTMLImages(in));
    MimeBufferSink sink;
    ASSERT_TRUE(WriteMimeMessage(in, sink));
    EXPECT_TRUE(sink.data.contains("Content-Type: multipart/related;\r\n"));
    // Only the src attribute is rewritten. The same name in the running text stays as it is.
    EXPECT_TRUE(sink.data.contains("<img src=\"cid:logo.gif\"> logo.gif</body>"));
    // The gif gets a Content-ID made from its own name, and its six bytes encode to R0lGODlh.
    // list.txt is not referenced, so the count stays at one Content-ID.
    EXPECT_TRUE(sink.data.contains("\tfilename=\"logo.gif\"\r\nContent-ID: <logo.gif>\r\n\r\nR0lGODlh\r\n"));
    EXPECT_EQ(sink.data.count("Content-ID:"), 1);
    // An embedded file reports a different status text from an ordinary attachment.
    EXPECT_EQ(sink.statusTexts.first(), QStringLiteral("Sending Embedded File, logo.gif..."));

    // Plain text never embeds, and a mixed message carries no Content-ID.
    MimeMessageInput text = Plain();
    text.message = in.message;
    text.attachments = in.attachments;
    EXPECT_FALSE(EmbedHTMLImages(text));
    EXPECT_TRUE(ComposeMimeMessage(text).contains("multipart/mixed"));
}

TEST_F(MimeMessageTest, UUEncodedMessage)
{
    MimeMessageInput in = Plain();
    // encodeType 1 selects the UU layout: no MIME, priority or receipt headers and no boundaries.
    // Each file follows the body as a begin block.
    in.encodeType = 1;
    in.priority = 5;
    in.priorityText = QStringLiteral("Low");
    in.receipt = true;
    in.attachments = {{File(QStringLiteral("data.bin"), Bytes(46)), QStringLiteral("data.bin"), false}};
    const QByteArray message = ComposeMimeMessage(in);
    for (const char *absent : {"MIME-Version", "Content-Type", "X-Priority", "Disposition-Notification-To", "--"})
        EXPECT_FALSE(message.contains(absent)) << absent;
    const QByteArrayList lines = Lines(message);
    const qsizetype begin = lines.indexOf("begin 600 data.bin");
    // begin > 0 so the four lines read before it exist.
    ASSERT_GT(begin, 0);
    EXPECT_EQ(lines.mid(begin - 4, 4), (QByteArrayList{"", "Please call back.", "Thanks", ""}));
    // Of the 46 bytes, the first line carries 45. Its length character is M (32 + 45), followed by
    // 60 encoded characters, 61 in all.
    EXPECT_EQ(lines[begin + 1].size(), 61);
    EXPECT_TRUE(lines[begin + 1].startsWith('M'));
    // The one remaining byte gives length character ! (32 + 1) and four encoded characters.
    EXPECT_EQ(lines[begin + 2].size(), 5);
    EXPECT_TRUE(lines[begin + 2].startsWith('!'));
    EXPECT_TRUE(lines[begin + 2].endsWith("=="));
    EXPECT_EQ(lines.mid(begin + 3), (QByteArrayList{"`", "end", ""}));   // the zero-length line ends the data

    // A name outside ASCII goes out in a form that survives any decoder.
    in.attachments = {{File(QStringLiteral("data.bin"), Bytes(1)), QString::fromUtf8("Preisübersicht Łódź.gif"), false}};
    // Name bytes outside printable ASCII, and the space, are written as =XX of their UTF-8 bytes:
    // ü becomes =C3=BC and the space becomes =20.
    EXPECT_TRUE(Lines(ComposeMimeMessage(in)).contains("begin 600 Preis=C3=BCbersicht=20=C5=81=C3=B3d=C5=BA.gif"));
}

// A missing first file must stop the whole message before the second attachment is written.
TEST_F(MimeMessageTest, UnreadableAttachmentFailsOnceAndStops)
{
    MimeMessageInput in = Plain();
    in.attachments = {{dir.filePath(QStringLiteral("gone.pdf")), QStringLiteral("gone.pdf"), false},
                      {File(QStringLiteral("b.txt"), "b"), QStringLiteral("b.txt"), false}};
    // The budget is large enough that the socket never closes here, so the only failure is the
    // missing file.
    ClosingSink sink(1000);
    EXPECT_FALSE(WriteMimeMessage(in, sink));
    EXPECT_EQ(sink.failures, 1);
    // The buffer sink keeps the description passed to fail.
    EXPECT_EQ(sink.failure, QStringLiteral("File not found"));
    EXPECT_FALSE(sink.data.contains("b.txt"));
    // ComposeMimeMessage returns nothing at all when writing fails.
    EXPECT_TRUE(ComposeMimeMessage(in).isEmpty());
}

TEST_F(MimeMessageTest, ClosedSocketFailsOnceWithSocketNotOpen)
{
    MimeMessageInput in = Plain();
    in.attachments = {{File(QStringLiteral("big.bin"), Bytes(40000)), QStringLiteral("big.bin"), false}};
    for (int encodeType : {0, 1}) {
        in.encodeType = encodeType;
        // A dry run with an effectively unlimited budget counts the writes a full message takes
        // under this encoding.
        ClosingSink open(1 << 30);
        ASSERT_TRUE(WriteMimeMessage(in, open));
        const int writes = (1 << 30) - open.left;
        // Closed before the header, inside the file and before the last line.
        for (int openWrites : {0, writes / 2, writes - 1}) {
            SCOPED_TRACE(testing::Message() << encodeType << " " << openWrites << " of " << writes);
            ClosingSink sink(openWrites);
            // Each closing point must produce exactly one fail call with the same description,
            // whichever part of the message was being written.
            EXPECT_FALSE(WriteMimeMessage(in, sink));
            EXPECT_EQ(sink.failures, 1);
            EXPECT_EQ(sink.failure, QStringLiteral("Socket not Open"));
        }
    }
}

TEST_F(MimeMessageTest, ThrottleRefusalEndsTheMessage)
{
    MimeMessageInput in = Plain();
    in.attachments = {{File(QStringLiteral("a.txt"), "a"), QStringLiteral("a.txt"), false},
                      {File(QStringLiteral("b.txt"), "b"), QStringLiteral("b.txt"), false}};
    struct StuckQueue : MimeBufferSink {
        // Refusing after the first attachment stops the message: only one status text appears and
        // b.txt is never written.
        bool attachmentSent() override { return false; }
    } sink;
    EXPECT_FALSE(WriteMimeMessage(in, sink));
    EXPECT_EQ(sink.statusTexts.size(), 1);
    EXPECT_FALSE(sink.data.contains("b.txt"));
}

TEST_F(MimeMessageTest, EstimateMessageSize)
{
    MimeMessageInput in;
    in.from = QStringLiteral("a@b.cd"); // 6
    // With only the 6-character sender, the estimate is 6 + 93 + 6 + 64 = 169. The sender length
    // counts twice.
    EXPECT_EQ(EstimateMessageSize(in, false, {}, {}), 6 + 93 + 6 + 64);
    // Authentication: 25 + from; 4 x 7 / 3 = 9 for the user, 4 x 4 / 3 = 5 for the password.
    EXPECT_EQ(EstimateMessageSize(in, true, QStringLiteral("1234567"), QStringLiteral("pass")),
              6 + 93 + 25 + 6 + 9 + 5 + 6 + 64);

    in.toList = {QStringLiteral("to@x.de"), QStringLiteral("t2@x.de")}; // 7 each
    in.toNames = {QStringLiteral("Ann")};
    in.ccList = {QStringLiteral("cc@x.de")};
    in.bccList = {QStringLiteral("b1@x.de"), QStringLiteral("b2@x.de")};
    in.fromDisplayName = QStringLiteral("Desk"); // 4
    in.subject = QStringLiteral("Hello"); // 5
    in.message = QStringLiteral("Body text"); // 9
    in.replyToAddress = QStringLiteral("r@x.de"); // 6
    in.asHTML = true;
    in.contentBase = QStringLiteral("http://x/"); // 9
    in.receipt = true;
    // to = 29 + 35 + 14 + 11 = 89, cc = 40 and bcc = 50. With the MIME share of 137, base comes to
    // 325 and the estimate without files to 462.
    const int to = (15 + 14) + (15 + 14 + 6) + (3 + 11) + (0 + 11);
    const int cc = (15 + 14) + 11;
    const int bcc = (15 + 7) + (15 + 7 + 6);
    // The MIME share counts only for the MIME layout. The UU estimate below leaves it out.
    const int mime = 64 + 18 + 9 + 36 + 4 + 6;
    const int base = 6 + 93 + to + cc + bcc + (4 + 3) + (6 + 5 + 9) + (6 + 14);
    EXPECT_EQ(EstimateMessageSize(in, false, {}, {}), base + mime);

    in.attachments = {{File(QStringLiteral("a.bin"), Bytes(1000)), QStringLiteral("a.bin"), false},
                      {File(QStringLiteral("bb.bin"), Bytes(140)), QStringLiteral("bb.bin"), false}};
    // T = 1140, N = 11, n = 2.
    EXPECT_EQ(EstimateMessageSize(in, false, {}, {}), base + mime + 4 * 1140 / 3 + 2 * (1140 / 57) + 2 * 11 + 182 * 2 + 332);
    // With the two files, the MIME estimate adds 1520 + 40 + 22 + 364 + 332 = 2278, for 2740. The
    // UU layout instead adds 1520 + 3 × 25 + 11 + 40 = 1646 to the base of 325, giving 1971.
    in.encodeType = 1;
    in.asHTML = false;
    EXPECT_EQ(EstimateMessageSize(in, false, {}, {}), base + 4 * 1140 / 3 + 3 * (1140 / 45) + 11 + 20 * 2);
}
