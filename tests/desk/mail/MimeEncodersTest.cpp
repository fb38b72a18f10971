// Base64 and uuencode encoders and the Base64 decoder against known answers.
#include "desk/mail/MimeEncoders.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

using namespace mime;

namespace {

// Byte i is i*7+3, wrapping modulo 256, so longer inputs also contain high bytes and the results
// stay the same from run to run.
QByteArray Bytes(int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b.append(char(i * 7 + 3));
    return b;
}

// Reference wrapping: lines of at most 76 Base64 characters, which carry 57 input bytes, each
// followed by CR LF.
QByteArray Lines(const QByteArray &base64, int width = 76)
{
    QByteArray out;
    for (int at = 0; at < base64.size(); at += width)
        out += base64.mid(at, width) + "\r\n";
    return out;
}

} // namespace

TEST(MimeEncoders, Base64BytesKnownAnswers)
{
    struct Row {
        const char *name;
        QByteArray in;
        QByteArray out;
    } rows[] = {
        {"empty-gives-line-end", "", "\r\n"},
        {"one-byte-two-pads", "M", "TQ==\r\n"},
        {"two-bytes-one-pad", "Ma", "TWE=\r\n"},
        {"three-bytes", "Man", "TWFu\r\n"},
        {"high-bytes", "\xff\xfe\x80", "//6A\r\n"},
        {"100-bytes-76-and-60", Bytes(100), Lines(Bytes(100).toBase64())},
        // A full last line gets one CR LF, not an empty line after it.
        {"57-bytes-one-full-line", Bytes(57), Bytes(57).toBase64() + "\r\n"},
        {"114-bytes-two-full-lines", Bytes(114), Lines(Bytes(114).toBase64())},
        {"11400-byte-chunk", Bytes(11400), Lines(Bytes(11400).toBase64())},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Output is expected to be wrapped at 76 characters, with CR LF after every line, the last
        // included; even an empty input gives a lone CR LF.
        EXPECT_EQ(EncodeBase64Bytes(row.in), row.out);
    }
    // 100 bytes are 57 for the full first line and 43 left; ceil(43/3) = 15 groups give 60
    // characters, and since 43 mod 3 = 1 the last group ends in "==".
    const QByteArray hundred = EncodeBase64Bytes(Bytes(100));
    const QByteArrayList lines = hundred.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), 77); // 76 + CR
    EXPECT_EQ(lines[1].size(), 61);
    EXPECT_TRUE(lines[1].endsWith("==\r"));
    // 11400 bytes are exactly 200 full lines of 57 bytes; no empty line may appear between lines
    // or at the end.
    EXPECT_FALSE(EncodeBase64Bytes(Bytes(11400)).contains("\r\n\r\n"));
}

TEST(MimeEncoders, Base64LineAndText)
{
    // EncodeBase64Line adds no line breaks; EncodeBase64Text of empty gives empty, unlike
    // EncodeBase64Bytes, which gives CR LF.
    EXPECT_EQ(EncodeBase64Line(Bytes(100)), Bytes(100).toBase64());
    EXPECT_EQ(EncodeBase64Line(""), "");
    EXPECT_EQ(EncodeBase64Text(QString()), QString());
    EXPECT_EQ(EncodeBase64Text(QStringLiteral("user")), QStringLiteral("dXNlcg==\r\n"));
    // Windows-1252 bytes, not UTF-8.
    EXPECT_EQ(EncodeBase64Text(QString::fromUtf8("Jürgen")), QStringLiteral("SvxyZ2Vu\r\n"));
    EXPECT_EQ(EncodeBase64Text(QString::fromUtf8("€")), QStringLiteral("gA==\r\n"));
    // Long texts wrap like any Base64 output.
    EXPECT_EQ(EncodeBase64Text(QString(60, QLatin1Char('a'))).count(QStringLiteral("\r\n")), 2);
}

TEST(MimeEncoders, DecodeBase64String)
{
    struct Row {
        const char *name;
        QString in;
        QString out;
    } rows[] = {
        {"auth-prompt-user", QStringLiteral("VXNlcm5hbWU6"), QStringLiteral("Username:")},
        {"auth-prompt-password", QStringLiteral("UGFzc3dvcmQ6"), QStringLiteral("Password:")},
        {"two-pads", QStringLiteral("dXNlcg=="), QStringLiteral("user")},
        {"one-pad", QStringLiteral("TWE="), QStringLiteral("Ma")},
        {"empty", QString(), QString()},
        {"pad-ends-each-group", QStringLiteral("QQ==QQ=="), QStringLiteral("AA")},
        {"lone-char-before-pad-gives-nothing", QStringLiteral("Q==="), QString()},
        {"pad-at-group-start", QStringLiteral("===="), QString()},
        {"short-last-group-gives-three-bytes", QStringLiteral("QQ"), QStringLiteral("A") + QChar(0) + QChar(0)},
        {"windows-1252-bytes", QStringLiteral("5IA="), QString::fromUtf8("ä€")},
        {"blank-empties-all", QStringLiteral("dXNl cg=="), QString()},
        {"line-end-empties-all", QStringLiteral("dXNlcg==\r\n"), QString()},
        {"outside-alphabet", QStringLiteral("dXNl-g=="), QString()},
        {"non-latin", QString::fromUtf8("dXNlЖg=="), QString()},
        {"case-matters", QStringLiteral("DXNLCG=="), QString::fromLatin1("\x0d\x73\x4b\x08")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Any character outside the Base64 alphabet, blank and line end included, is expected to
        // empty the whole result. A pad ends its group, so later groups still decode. A short last
        // group still gives three bytes, with zeros. Bytes become characters through Windows-1252.
        EXPECT_EQ(DecodeBase64String(row.in), row.out);
    }
    // Round trip of every byte value.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    bool ok = false;
    // All 256 byte values go through EncodeBase64Line and back, and the ok flag must be set.
    EXPECT_EQ(DecodeBase64Bytes(QString::fromLatin1(EncodeBase64Line(all)), &ok), all);
    EXPECT_TRUE(ok);
}

TEST(MimeEncoders, UULineKnownAnswers)
{
    struct Row {
        const char *name;
        QByteArray in;
        QByteArray out;
    } rows[] = {
        {"empty-is-backtick", "", "`"},
        {"three-bytes", "Cat", "#0V%T"},
        {"zero-value-is-backtick", QByteArray(3, '\0'), "#````"},
        {"one-byte-then-two-pads", "A", "!00=="},
        {"two-bytes-then-one-pad", "AB", "\"04(="},
        {"63-bytes-longest", QByteArray(63, 'x'), "_" + QByteArray(">'AX").repeated(21)},
        {"64-bytes-too-long", QByteArray(64, 'x'), ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The first character is 32 + byte count, and a count of 0 is written as a backtick (45
        // gives M, 63 gives _); every 6-bit zero is also a backtick; a short last group is padded
        // with '='. 64 bytes are refused with an empty result.
        EXPECT_EQ(EncodeUULine(row.in), row.out);
    }
    // A 46-byte file: "M" + 60 characters, then "!" + 2 characters + "==".
    const QByteArray file = Bytes(46);
    // 45 bytes are 15 groups, so 60 characters plus the length character give 61.
    const QByteArray first = EncodeUULine(file.left(45));
    EXPECT_EQ(first.size(), 61);
    EXPECT_EQ(first.at(0), 'M');
    // The single leftover byte gives '!', two characters and a "==" pad: 5 in all.
    const QByteArray second = EncodeUULine(file.mid(45));
    EXPECT_EQ(second.size(), 5);
    EXPECT_EQ(second.left(1), "!");
    EXPECT_TRUE(second.endsWith("=="));
}

TEST(MimeEncoders, UULineMatchesTraditionalEncoderForFullGroups)
{
    // Python's binascii.b2a_uu(bytes(range(45)), backtick=True).
    QByteArray in;
    for (int i = 0; i < 45; ++i)
        in.append(char(i));
    // For whole 3-byte groups, the output is expected to match the backtick form of the
    // traditional encoder byte for byte.
    EXPECT_EQ(EncodeUULine(in), QByteArray("M``$\"`P0%!@<(\"0H+#`T.#Q`1$A,4%187&!D:&QP='A\\@(2(C)\"4F)R@I*BLL"));
}
