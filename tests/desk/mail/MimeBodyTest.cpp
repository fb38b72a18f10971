// Body preparation and the rewriting of HTML image references.
#include "desk/mail/MimeBody.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace mime;

namespace {

// Builds a string of n copies of c for the long-line cases.
QString Repeat(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

} // namespace

TEST(MimeBody, PrepareBody)
{
    // Each row carries a name, so SCOPED_TRACE shows which case failed.
    struct Row {
        const char *name;
        QString in;
        QString out;
    } rows[] = {
        {"empty", QString(), QString()},
        {"one-line", QStringLiteral("Hello"), QStringLiteral("Hello")},
        {"crlf-kept", QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\r\nb\r\n")},
        {"lf-becomes-crlf", QStringLiteral("a\nb\n"), QStringLiteral("a\r\nb\r\n")},
        {"cr-becomes-crlf", QStringLiteral("a\rb"), QStringLiteral("a\r\nb")},
        {"mixed-ends", QStringLiteral("a\r\nb\nc\rd"), QStringLiteral("a\r\nb\r\nc\r\nd")},
        {"empty-lines-kept", QStringLiteral("a\n\n\nb"), QStringLiteral("a\r\n\r\n\r\nb")},
        // Dots are stuffed at the socket, once, whatever wrote the line.
        {"leading-dot-kept", QStringLiteral(".hidden"), QStringLiteral(".hidden")},
        {"lone-dot-after-lf-kept", QStringLiteral("a\n.\nb"), QStringLiteral("a\r\n.\r\nb")},
        {"long-line-kept", Repeat('x', 2000), Repeat('x', 2000)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Every line end, whether CR, LF or CR LF, is expected to become CR LF; PrepareBody
        // neither stuffs dots nor wraps long lines.
        EXPECT_EQ(PrepareBody(row.in), row.out);
    }
}

TEST(MimeBody, LongLinesBreakAt998BytesOfTheirCharset)
{
    // 600 a, a blank, 300 b, a blank and 300 c make 1202 characters; the break falls after the
    // last blank within 998, so the first line is 600+1+300+1 = 902 bytes, with its blank, and the
    // rest is 300.
    const QString words = Repeat('a', 600) + QLatin1Char(' ') + Repeat('b', 300) + QLatin1Char(' ') + Repeat('c', 300);
    // In UTF-8 "Grüße " is 8 bytes, so 400 copies are 3200 bytes, split after whole words into 124
    // copies (992 bytes) per line, plus 224. In Latin-1 it is 6 bytes: 166 copies make 996 per
    // line, and 2400 − 1992 = 408.
    const QString gruesse = QString::fromUtf8("Grüße ").repeated(400);
    // 997 x plus the 2-byte ü would be 999 bytes, so the ü moves to the next line: 997, then 2 +
    // 10 = 12.
    const QString umlautAtEdge = Repeat('x', 997) + QString::fromUtf8("ü") + Repeat('y', 10);
    // The emoji is 4 UTF-8 bytes and a surrogate pair in QString: 996 + 4 exceeds 998, so both
    // halves move together to the next line, 4 + 10 = 14.
    const QString emojiAtEdge = Repeat('x', 996) + QString::fromUtf8("😀") + Repeat('y', 10);
    // With no blank, a line is cut hard at 998 bytes. A line starting with a dot is cut at 997,
    // since the socket doubles that dot: 1 + 1999 = 997 + 998 + 5.
    struct Row {
        const char *name;
        QString body;
        const char *charSet;
        QList<int> lengths;   // bytes of each line as the writer sends it
    } rows[] = {
        {"2000-no-blank", Repeat('x', 2000), "iso-8859-1", {998, 998, 4}},
        {"exactly-998", Repeat('x', 998), "iso-8859-1", {998}},
        {"999-then-next-line", Repeat('x', 999) + QStringLiteral("\r\nyyy"), "iso-8859-1", {998, 1, 3}},
        {"after-last-blank", words, "iso-8859-1", {902, 300}},
        // The socket puts a second dot in front: 998 bytes on the wire.
        {"leading-dot-leaves-room", QLatin1Char('.') + Repeat('x', 1999), "iso-8859-1", {997, 998, 5}},
        {"piece-starting-with-dot-leaves-room", Repeat('x', 998) + QStringLiteral(".y"), "iso-8859-1", {998, 2}},
        {"utf8-counts-bytes", gruesse, "UTF-8", {992, 992, 992, 224}},
        {"latin1-same-text", gruesse, "iso-8859-1", {996, 996, 408}},
        {"utf8-character-never-split", umlautAtEdge, "UTF-8", {997, 12}},
        {"utf8-pair-never-split", emojiAtEdge, "UTF-8", {996, 14}},
        {"last-line-end-kept", QStringLiteral("a\r\n"), "iso-8859-1", {1, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // ForText may replace the requested charset with one that can hold the text, and the body
        // is encoded under the charset actually chosen.
        const MailCharset charset = MailCharset::ForText(row.body, QString::fromLatin1(row.charSet));
        const QByteArray bytes = EncodeBody(row.body, charset);
        QList<int> lengths;
        // Splitting on LF and dropping a trailing CR gives each line's bytes without its line end;
        // a body ending in CR LF leaves an empty last piece, hence the 0 in last-line-end-kept.
        for (const QByteArray &line : bytes.split('\n'))
            lengths << int(line.size() - (line.endsWith('\r') ? 1 : 0));
        EXPECT_EQ(lengths, row.lengths);
        // Only line breaks were added: the text is all there, every character whole.
        const QByteArray joined = QByteArray(bytes).replace("\r\n", "");
        const QString back = charset.label() == QLatin1String("UTF-8") ? QString::fromUtf8(joined) : QString::fromLatin1(joined);
        EXPECT_EQ(back, QString(row.body).remove(QStringLiteral("\r\n")));
    }
}

TEST(MimeBody, EmbedHTMLImages)
{
    struct Row {
        const char *name;
        QString body;
        QString out;
        bool rewritten;
    } rows[] = {
        {"src-path-dropped", QStringLiteral("<p><img src=\"images/logo.gif\" alt=\"x\"></p>"),
         QStringLiteral("<p><img src=\"cid:logo.gif\" alt=\"x\"></p>"), true},
        {"case-ignored-name-as-attached", QStringLiteral("<IMG SRC=\"C:\\Pics\\LOGO.GIF\">"),
         QStringLiteral("<IMG SRC=\"cid:logo.gif\">"), true},
        {"unquoted-value", QStringLiteral("<img src=img/logo.gif>"), QStringLiteral("<img src=cid:logo.gif>"), true},
        {"single-quoted-value", QStringLiteral("<img src='img/logo.gif'>"), QStringLiteral("<img src='cid:logo.gif'>"), true},
        {"two-references", QStringLiteral("<img src=\"a/logo.gif\"><img src=\"b/logo.gif\">"),
         QStringLiteral("<img src=\"cid:logo.gif\"><img src=\"cid:logo.gif\">"), true},
        {"already-cid-stays", QStringLiteral("<img src=\"cid:logo.gif\">"), QStringLiteral("<img src=\"cid:logo.gif\">"), true},
        {"outside-tag-unchanged", QStringLiteral("<p>see logo.gif</p>"), QStringLiteral("<p>see logo.gif</p>"), false},
        {"text-and-tag", QStringLiteral("logo.gif: <img src=\"x/logo.gif\">"),
         QStringLiteral("logo.gif: <img src=\"cid:logo.gif\">"), true},
        {"tag-without-equals-unchanged", QStringLiteral("<logo.gif>"), QStringLiteral("<logo.gif>"), false},
        {"equals-before-tag-unchanged", QStringLiteral("a=b <img logo.gif>"), QStringLiteral("a=b <img logo.gif>"), false},
        {"no-reference", QStringLiteral("<p>Hello</p>"), QStringLiteral("<p>Hello</p>"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh list with one unembedded logo.gif, so the embedded flag reflects
        // that row alone and must match the return value.
        QList<MimeAttachment> attachments{{QStringLiteral("/tmp/logo.gif"), QStringLiteral("logo.gif"), false}};
        QString body = row.body;
        // Inside a tag that has an '=', a reference naming an attachment, case ignored, loses its
        // path and becomes cid: plus the attachment's own spelling; text outside tags and tags
        // without '=' stay as they are.
        EXPECT_EQ(EmbedHTMLImages(body, attachments), row.rewritten);
        EXPECT_EQ(body, row.out);
        EXPECT_EQ(attachments[0].embedded, row.rewritten);
    }
}

TEST(MimeBody, OnlyReferencedAttachmentsAreEmbedded)
{
    // The third entry, with empty path and name, checks that an empty attachment is never marked
    // embedded.
    QList<MimeAttachment> attachments{{QStringLiteral("/a/report.pdf"), QStringLiteral("report.pdf"), false},
                                      {QStringLiteral("/a/logo.png"), QStringLiteral("logo.png"), false},
                                      {QString(), QString(), false}};
    // report.pdf appears only as text outside a tag, so only logo.png is expected to be embedded.
    QString body = QStringLiteral("<img src=\"logo.png\"> report.pdf");
    EXPECT_TRUE(EmbedHTMLImages(body, attachments));
    EXPECT_EQ(body, QStringLiteral("<img src=\"cid:logo.png\"> report.pdf"));
    EXPECT_FALSE(attachments[0].embedded);
    EXPECT_TRUE(attachments[1].embedded);
    EXPECT_FALSE(attachments[2].embedded);
}
