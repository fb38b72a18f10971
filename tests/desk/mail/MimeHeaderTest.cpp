// Header pieces: encoded words, addresses, Date, time zone, Message-ID, boundary.
#include "desk/mail/MimeHeader.h"
#include "tests/desk/mail/MailTestSupport.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace mime;

namespace {

// Builds a QDateTime at a fixed offset in seconds, so results do not depend on the machine's time
// zone.
QDateTime At(int year, int month, int day, int h, int m, int s, int offsetSeconds, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(h, m, s, ms), QTimeZone(offsetSeconds));
}

} // namespace

TEST(MimeHeader, EncodeHeaderText)
{
    // 42 Latin-1 bytes give 56 Base64 characters; with the 15-character "=?ISO-8859-1?B?" and the
    // closing "?=" the word is 73 long, within 75. A 43rd byte would need 60 characters (77), so
    // it goes to a second word after CR LF and a tab.
    const QString fortyTwoUmlauts = QString(42, QChar(0xE4));
    struct Row {
        const char *name;
        QString text;
        bool quote;
        QString out;
    } rows[] = {
        {"ascii-unchanged", QStringLiteral("Call from 0301234"), false, QStringLiteral("Call from 0301234")},
        {"ascii-quoted", QStringLiteral("Jane Doe"), true, QStringLiteral("\"Jane Doe\"")},
        {"empty-quoted", QString(), true, QStringLiteral("\"\"")},
        {"quote-inside-escaped", QStringLiteral("Jane \"JD\" Doe"), true, QStringLiteral("\"Jane \\\"JD\\\" Doe\"")},
        {"line-breaks-become-blanks", QStringLiteral("Hi\r\nBcc: x@y.example"), false, QStringLiteral("Hi  Bcc: x@y.example")},
        {"controls-become-blanks", QStringLiteral("a\tb\x01" "c\x7f"), true, QStringLiteral("\"a b c \"")},
        {"one-umlaut-encodes-all", QString::fromUtf8("Grüße"), false, QStringLiteral("=?ISO-8859-1?B?R3L832U=?=")},
        {"encoded-never-quoted", QString::fromUtf8("Jörg"), true, QStringLiteral("=?ISO-8859-1?B?SvZyZw==?=")},
        {"euro-labelled-windows-1252", QString::fromUtf8("€"), false, QStringLiteral("=?windows-1252?B?gA==?=")},
        {"outside-1252-as-utf8", QString::fromUtf8("Łódź"), true, QStringLiteral("=?UTF-8?B?xYHDs2TFug==?=")},
        {"42-chars-one-word", fortyTwoUmlauts,  false,
         QStringLiteral("=?ISO-8859-1?B?") + QString::fromLatin1(QByteArray(42, '\xe4').toBase64()) + QStringLiteral("?=")},
        {"43-chars-two-words", fortyTwoUmlauts + QLatin1Char('x'), false,
         QStringLiteral("=?ISO-8859-1?B?") + QString::fromLatin1(QByteArray(42, '\xe4').toBase64())
             + QStringLiteral("?=\r\n\t=?ISO-8859-1?B?eA==?=")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // ASCII is left as typed, or quoted with inner quotes escaped. CR, LF, tab and other
        // controls each become one blank, so no text can start a new header line. Any non-ASCII
        // character turns the whole text into encoded words, which are never quoted.
        EXPECT_EQ(EncodeHeaderText(row.text, row.quote), row.out);
    }
}

TEST(MimeHeader, EncodedWordsUnderEachCharSet)
{
    struct Row {
        const char *name;
        QString text;
        const char *charSet;
        QString out;
    } rows[] = {
        {"utf8-setting", QString::fromUtf8("Jörg"), "UTF-8", QStringLiteral("=?UTF-8?B?SsO2cmc=?=")},
        {"latin2-setting", QString::fromUtf8("Łódź"), "ISO-8859-2", QStringLiteral("=?ISO-8859-2?B?o/NkvA==?=")},
        {"latin2-cannot-hold-euro", QString::fromUtf8("Łódź €"), "ISO-8859-2", QStringLiteral("=?UTF-8?B?xYHDs2TFuiDigqw=?=")},
        {"ascii-stays-plain", QStringLiteral("Call"), "UTF-8", QStringLiteral("Call")},
        {"latin1-word-keeps-capitals", QString::fromUtf8("Jörg"), "iso-8859-1", QStringLiteral("=?ISO-8859-1?B?SvZyZw==?=")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The word carries the charset actually chosen: Latin-2 text with € falls back to UTF-8,
        // plain ASCII stays unencoded, and an "iso-8859-1" setting is labelled in capitals.
        EXPECT_EQ(EncodeHeaderText(row.text, false, QString::fromLatin1(row.charSet)), row.out);
    }
}

// Readers join adjacent words: each must be whole characters and at most 75
// long, in a subject and in a display name alike.
TEST(MimeHeader, EncodedWordsStayShortAndWhole)
{
    const QString emoji = QString::fromUtf8("😀").repeated(30);
    const QString polish = QString::fromUtf8("Zażółć gęślą jaźń. ").repeated(5);
    const QString ascii = QString(950, QLatin1Char('a'));
    const QString name = QStringLiteral("x") + emoji;
    // The name case starts with "x", so every emoji sits one byte later than in the emoji-only
    // text and the words split at other points.
    for (const auto &[text, quote] : {std::pair{emoji, false}, {polish, false}, {ascii, false}, {name, true}, {polish, true}}) {
        const QString encoded = EncodeHeaderText(text, quote, QStringLiteral("UTF-8"));
        QString decoded;
        // Each piece between CR LF tab must be one whole UTF-8 encoded word of at most 75
        // characters; joining the decoded pieces must give back the text.
        for (const QString &word : encoded.split(QStringLiteral("\r\n\t"))) {
            SCOPED_TRACE(word.toStdString());
            EXPECT_LE(word.size(), 75);
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?=$")).match(word);
            ASSERT_TRUE(m.hasMatch());
            const QByteArray bytes = QByteArray::fromBase64(m.captured(1).toLatin1());
            // Each word is decoded alone by a strict decoder, so a character cut at a word
            // boundary shows up as an error.
            QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            decoded += strict(bytes);
            EXPECT_FALSE(strict.hasError());
        }
        EXPECT_EQ(decoded, text);
    }
}

TEST(MimeHeader, FileNameParameters)
{
    struct Row {
        const char *name;
        QString file;
        const char *charSet;
        QString filename;
        QString nameValue;
    } rows[] = {
        {"ascii-quoted", QStringLiteral("report 1.pdf"), "iso-8859-1", QStringLiteral("filename=\"report 1.pdf\""),
         QStringLiteral("\"report 1.pdf\"")},
        {"latin1", QString::fromUtf8("Grüße.txt"), "iso-8859-1", QStringLiteral("filename*=ISO-8859-1''Gr%FC%DFe.txt"),
         QStringLiteral("\"=?ISO-8859-1?B?R3L832UudHh0?=\"")},
        {"utf8-setting", QString::fromUtf8("Grüße.txt"), "UTF-8", QStringLiteral("filename*=UTF-8''Gr%C3%BC%C3%9Fe.txt"),
         QStringLiteral("\"=?UTF-8?B?R3LDvMOfZS50eHQ=?=\"")},
        {"outside-1252", QString::fromUtf8("Łódź.pdf"), "iso-8859-1", QStringLiteral("filename*=UTF-8''%C5%81%C3%B3d%C5%BA.pdf"),
         QStringLiteral("\"=?UTF-8?B?xYHDs2TFui5wZGY=?=\"")},
        {"specials-escaped", QString::fromUtf8("ä b;\"c\".txt"), "iso-8859-1",
         QStringLiteral("filename*=ISO-8859-1''%E4%20b%3B%22c%22.txt"), QStringLiteral("\"=?ISO-8859-1?B?5CBiOyJjIi50eHQ=?=\"")},
        {"long-in-continuations", QString::fromUtf8("ü").repeated(25), "iso-8859-1",
         QStringLiteral("filename*0*=ISO-8859-1''") + QStringLiteral("%FC").repeated(20) + QStringLiteral(";\r\n\t")
             + QStringLiteral("filename*1*=%FC%FC%FC%FC%FC"),
         QStringLiteral("\"=?ISO-8859-1?B?/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/Pz8/A==?=\"")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // ASCII names are quoted. Others become charset, two apostrophes and percent-encoded
        // bytes, with blank, semicolon and quote escaped too. Here 25 ü split into continuations
        // of 20 and 5 bytes, joined by ";", CR LF and tab. EncodedWordParameter puts one encoded
        // word inside quotes.
        EXPECT_EQ(FileNameParameter(QStringLiteral("filename"), row.file, QString::fromLatin1(row.charSet)), row.filename);
        EXPECT_EQ(EncodedWordParameter(row.file, QString::fromLatin1(row.charSet)), row.nameValue);
    }
}

TEST(MimeHeader, AddressListValue)
{
    // Empty lists give an empty string. A missing name uses the address, quoted, as display name,
    // and entries are joined by comma, CR LF and tab.
    EXPECT_EQ(AddressListValue({}, {}), QString());
    EXPECT_EQ(AddressListValue({QStringLiteral("a@x.example")}, {}),
              QStringLiteral("\"a@x.example\" <a@x.example>"));
    EXPECT_EQ(AddressListValue({QStringLiteral("a@x.example"), QStringLiteral("b@y.example"), QStringLiteral("c@z.example")},
                               {QString::fromUtf8("Jörg"), QString(), QStringLiteral("Ann")}),
              QStringLiteral("=?ISO-8859-1?B?SvZyZw==?= <a@x.example>, \r\n\t\"b@y.example\" <b@y.example>, \r\n\t"
                             "\"Ann\" <c@z.example>"));
    // A line break smuggled into an address or name stays on the header line.
    EXPECT_EQ(MailboxValue(QStringLiteral("a@x.example\r\nBcc: e@vil"), QStringLiteral("A\nB")),
              QStringLiteral("\"A B\" <a@x.example  Bcc: e@vil>"));
    // A name of blanks only counts as missing.
    EXPECT_EQ(MailboxValue(QStringLiteral("a@x.example"), QStringLiteral("  ")),
              QStringLiteral("\"a@x.example\" <a@x.example>"));
}

TEST(MimeHeader, TimeZoneText)
{
    struct Row {
        const char *name;
        int offset;
        const char *text;
    } rows[] = {
        {"utc", 0, "+0000"},
        {"central-europe", 3600, "+0100"},
        {"summer-time", 7200, "+0200"},
        {"india-half-hour", 19800, "+0530"},
        {"newfoundland", -12600, "-0330"},
        {"america", -18000, "-0500"},
        {"minus-under-an-hour", -1800, "-0030"},
        {"chatham", 45900, "+1245"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Sign, then hours and minutes: 19800 s is 5 h 30 min, giving +0530; −1800 keeps its minus
        // with hour 00; 45900 s is 12 h 45 min.
        EXPECT_EQ(MakeTimeZoneText(At(2024, 3, 1, 12, 0, 0, row.offset)), QString::fromLatin1(row.text));
    }
    // Daylight time of a real zone.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // Berlin's offset is taken at the given instant: +0200 in July, +0100 in January.
    EXPECT_EQ(MakeTimeZoneText(QDateTime(QDate(2024, 7, 1), QTime(12, 0), berlin)), QStringLiteral("+0200"));
    EXPECT_EQ(MakeTimeZoneText(QDateTime(QDate(2024, 1, 1), QTime(12, 0), berlin)), QStringLiteral("+0100"));
}

TEST(MimeHeader, FormatMailDate)
{
    // Expected form: English day name, day without a leading zero, English month, four-digit year,
    // zero-padded time, then the zone text exactly as passed.
    EXPECT_EQ(FormatMailDate(At(2003, 1, 5, 14, 5, 9, 3600), QStringLiteral("+0100")),
              QStringLiteral("Sun, 5 Jan 2003 14:05:09 +0100"));
    EXPECT_EQ(FormatMailDate(At(2026, 12, 19, 0, 0, 0, 0), QStringLiteral("+0000")),
              QStringLiteral("Sat, 19 Dec 2026 00:00:00 +0000"));
    EXPECT_EQ(FormatMailDate(At(2024, 2, 29, 23, 59, 59, 0), QStringLiteral("-0500")),
              QStringLiteral("Thu, 29 Feb 2024 23:59:59 -0500"));
}

TEST(MimeHeader, MessageID)
{
    const QDateTime when = At(2003, 1, 5, 14, 5, 9, 3600, 42);
    const QString id = MakeMessageID(when, QStringLiteral("desk1.example"));
    // The instant in UTC, 14:05:09.042 at +0100 giving 13:05:09.042, as yyyyMMddhhmmsszzz, then a
    // dot, 20 characters from the pattern's set, '@' and the host.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^20030105130509042\\.[A-Za-z0-8]{20}@desk1\\.example$")).match(id).hasMatch())
        << id.toStdString();
    // The random part makes two calls at the same instant differ; an empty host drops the '@' and
    // the host.
    EXPECT_NE(MakeMessageID(when, QStringLiteral("h")), MakeMessageID(when, QStringLiteral("h")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^20030105130509042\\.[A-Za-z0-8]{20}$"))
                    .match(MakeMessageID(when, QString())).hasMatch());
}

TEST(MimeHeader, Boundary)
{
    // Day 37626 since 30 December 1899 is 92FA; 14:05:09 is 0.58690972 of a day.
    EXPECT_EQ(MakeBoundary(At(2003, 1, 5, 14, 5, 9, 3600, 999)), QStringLiteral("----_=_NextPart_000_000092FA.037F8D9C"));
    // The day-count epoch itself gives zeros in both fields.
    EXPECT_EQ(MakeBoundary(At(1899, 12, 30, 0, 0, 0, 0)), QStringLiteral("----_=_NextPart_000_00000000.00000000"));
    // 20 characters of prefix, 8 hex digits of day, a dot and 8 of fraction make 37.
    EXPECT_EQ(MakeBoundary(At(2024, 6, 1, 23, 59, 59, 0)).size(), 20 + 8 + 1 + 8);
}
