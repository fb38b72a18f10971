// Body preparation and the rewriting of HTML image references.
#include "desk/mail/MimeBody.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace mime;

namespace {

QString Repeat(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

QList<int> LineLengths(const QString &body)
{
    QList<int> lengths;
    for (const QString &line : body.split(QStringLiteral("\r\n")))
        lengths << int(line.size());
    return lengths;
}

} // namespace

TEST(MimeBody, PrepareBody)
{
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
        {"leading-dot-stuffed", QStringLiteral(".hidden"), QStringLiteral("..hidden")},
        {"lone-dot-after-lf-stuffed", QStringLiteral("a\n.\nb"), QStringLiteral("a\r\n..\r\nb")},
        {"lone-dot-after-cr-stuffed", QStringLiteral("a\r.\rb"), QStringLiteral("a\r\n..\r\nb")},
        {"dot-inside-line-kept", QStringLiteral("a.b"), QStringLiteral("a.b")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PrepareBody(row.in), row.out);
    }
}

TEST(MimeBody, LongLinesBreakAt998)
{
    EXPECT_EQ(LineLengths(PrepareBody(Repeat('x', 2000))), (QList<int>{998, 998, 4}));
    EXPECT_EQ(LineLengths(PrepareBody(Repeat('x', 998))), (QList<int>{998}));
    EXPECT_EQ(LineLengths(PrepareBody(Repeat('x', 999) + QLatin1Char('\n') + Repeat('y', 3))), (QList<int>{998, 1, 3}));
    // Broken after the last blank within the first 998, the blank kept.
    const QString words = Repeat('a', 600) + QLatin1Char(' ') + Repeat('b', 300) + QLatin1Char(' ') + Repeat('c', 300);
    const QString prepared = PrepareBody(words);
    EXPECT_EQ(LineLengths(prepared), (QList<int>{902, 300}));
    EXPECT_TRUE(prepared.split(QStringLiteral("\r\n"))[0].endsWith(QLatin1Char(' ')));
    // A stuffed line counts its extra dot.
    EXPECT_EQ(LineLengths(PrepareBody(QLatin1Char('.') + Repeat('x', 1999))), (QList<int>{998, 998, 5}));
}

TEST(MimeBody, PieceOfABrokenLineStartingWithDotIsStuffed)
{
    // A piece "." alone would end the message at the server.
    const QString prepared = PrepareBody(Repeat('x', 998) + QLatin1Char('.'));
    EXPECT_EQ(prepared, Repeat('x', 998) + QStringLiteral("\r\n.."));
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
        QList<MimeAttachment> attachments{{QStringLiteral("/tmp/logo.gif"), QStringLiteral("logo.gif"), false}};
        QString body = row.body;
        EXPECT_EQ(EmbedHTMLImages(body, attachments), row.rewritten);
        EXPECT_EQ(body, row.out);
        EXPECT_EQ(attachments[0].embedded, row.rewritten);
    }
}

TEST(MimeBody, OnlyReferencedAttachmentsAreEmbedded)
{
    QList<MimeAttachment> attachments{{QStringLiteral("/a/report.pdf"), QStringLiteral("report.pdf"), false},
                                      {QStringLiteral("/a/logo.png"), QStringLiteral("logo.png"), false},
                                      {QString(), QString(), false}};
    QString body = QStringLiteral("<img src=\"logo.png\"> report.pdf");
    EXPECT_TRUE(EmbedHTMLImages(body, attachments));
    EXPECT_EQ(body, QStringLiteral("<img src=\"cid:logo.png\"> report.pdf"));
    EXPECT_FALSE(attachments[0].embedded);
    EXPECT_TRUE(attachments[1].embedded);
    EXPECT_FALSE(attachments[2].embedded);
}
