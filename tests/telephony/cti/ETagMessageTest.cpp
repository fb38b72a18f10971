// ETagMessage: exact lines written, and a table of the ways received fields read.
#include "telephony/cti/ETagMessage.h"

#include "tests/telephony/cti/RowName.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Wraps the fields the way Finish writes a CTICMD line: one element followed by CR LF.
std::string Line(const std::string &fields)
{
    return "<CTICMD>" + fields + "</CTICMD>\r\n";
}

// 5 March 2004, 14:07:09 as an OLE automation date.
const double kMarch5 = 38051.0 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

TEST(ETagMessageWrite, RequestLine)
{
    ETagMessage m;
    m.AddTextField("REQUEST", "LINEOPEN");
    // Numbers are written as "0x" plus eight uppercase hex digits, and fields appear in the order
    // they were added.
    m.AddNumberField("LINEID", 3);
    m.AddNumberField("ID", 7);
    EXPECT_EQ(m.Finish("CTICMD"),
              Line("<REQUEST>LINEOPEN</REQUEST><LINEID>0x00000003</LINEID><ID>0x00000007</ID>"));
}

TEST(ETagMessageWrite, FieldEncodings)
{
    ETagMessage m;
    // Negative numbers are written as their 32-bit two's complement: -1 becomes 0xFFFFFFFF and
    // INT_MIN becomes 0x80000000.
    m.AddNumberField("A", -1);
    m.AddNumberField("B", INT_MIN);
    m.AddNumberField("C", 0x1234abcd);
    m.AddDateField("D", kMarch5);
    // The whole-day part -1 gives 29.12.1899, and the fraction .25 counts forward from that day's
    // midnight as 06:00. It is not 1.25 days before the epoch.
    m.AddDateField("E", -1.25);
    m.AddTextField("F", "");
    m.AddTextField("G", "a<b>%c");
    m.AddTextField("H", "M\xFCller & Co; #1+2=3\r\n");
    m.AddTextField("I", " !$'()*,-./:?@_azAZ09");
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    m.AddBytesField("J", bytes, sizeof bytes);
    EXPECT_EQ(m.Finish("CTICMD"),
              Line("<A>0xFFFFFFFF</A><B>0x80000000</B><C>0x1234ABCD</C>"
                   "<D>05.03.2004 14:07:09</D><E>29.12.1899 06:00:00</E><F></F>"
                   "<G>a%3Cb%3E%25c</G><H>M%FCller %26 Co%3B %231%2B2%3D3%0D%0A</H>"
                   "<I> !$'()*,-./:?@_azAZ09</I><J>000FA0FF</J>"));
}

TEST(ETagMessageWrite, BytesFieldLimit)
{
    std::vector<std::uint8_t> data(6666, 0xAB);
    ETagMessage tooLong;
    // One byte past the limit empties the whole message, not only that field. 6665 bytes fit and
    // become 13330 hex characters.
    tooLong.AddBytesField("X", data.data(), 6666);
    EXPECT_EQ(tooLong.Finish("CTICMD"), Line(""));
    ETagMessage fits;
    fits.AddBytesField("X", data.data(), 6665);
    const std::string line = fits.Finish("CTICMD");
    EXPECT_EQ(line.size(), Line("<X></X>").size() + 2 * 6665);
}

TEST(ETagMessageWrite, EscapeRoundTripsEveryByte)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string escaped = ETagMessage::EscapeText(all);
    EXPECT_EQ(escaped.find_first_of("<>&;#+=\r\n"), std::string::npos);
    for (const char c : escaped)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    // Each of the 256 bytes takes three characters unless it is left as is. The 77 kept bytes are
    // 52 letters, 10 digits and 15 punctuation marks, so 768 - 154 = 614.
    EXPECT_EQ(escaped.size(), 3 * 256 - 2 * (26 + 26 + 10 + 15));
    EXPECT_EQ(ETagMessage::UnescapeText(escaped), all);
}

// ---- reading ----

struct NumberCase {
    const char *name;
    const char *fields;
    std::int32_t expected;
};

class ReadNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumber, Reads)
{
    ETagMessage m;
    m.AppendText(Line(GetParam().fields));
    // The default 77 tells a missing or empty field apart from one that parses to 0.
    EXPECT_EQ(m.GetNumberField("N", 77), GetParam().expected);
}

// Hex with a bad digit gives 0 for the whole value, while decimal keeps the digits before the
// first non-digit. Beyond eight hex digits only the low 32 bits remain (0x1200000005 gives 5), and
// large decimals saturate at INT_MAX. Escapes are decoded before parsing (%30 is '0'). Tag names
// match in any case but only as whole names.
const NumberCase kNumbers[] = {
    {"hex-lower-prefix", "<N>0x1F</N>", 31},
    {"hex-upper-prefix-mixed-digits", "<N>0X1f</N>", 31},
    {"decimal", "<N>31</N>", 31},
    {"decimal-blank-and-plus", "<N> +31</N>", 31},
    {"decimal-negative", "<N>-5</N>", -5},
    {"decimal-stops-at-non-digit", "<N>12ab</N>", 12},
    {"hex-bad-digit-is-zero", "<N>0x1G</N>", 0},
    {"no-digits-is-zero-not-default", "<N>abc</N>", 0},
    {"hex-all-ones", "<N>0xFFFFFFFF</N>", -1},
    {"hex-prefix-only", "<N>0x</N>", 0},
    {"hex-more-than-eight-digits-keeps-low-32", "<N>0x1200000005</N>", 5},
    {"decimal-saturates", "<N>4294967295</N>", INT_MAX},
    {"escaped-value", "<N>%30x1F</N>", 31},
    {"absent-gives-default", "<M>5</M>", 77},
    {"empty-gives-default", "<N></N>", 77},
    {"tag-any-case", "<n>9</N>", 9},
    {"first-occurrence", "<N>1</N><N>2</N>", 1},
    {"id-not-inside-lineid", "<LINEID>4</LINEID><ID>6</ID>", 77},
    {"closing-before-opening-is-absent", "</N><N>3", 77},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadNumber, ::testing::ValuesIn(kNumbers), RowName());

TEST(ETagMessageRead, IdIsNotFoundInsideLineIdOrCallId1)
{
    ETagMessage m;
    m.AppendText(Line("<LINEID>4</LINEID><CALLID1>5</CALLID1><ID>6</ID>"));
    EXPECT_EQ(m.GetNumberField("ID", -1), 6);
    // "CALLID" is not matched by the CALLID1 tag, so the default is returned.
    EXPECT_EQ(m.GetNumberField("CALLID", -1), -1);
}

struct TextCase {
    const char *name;
    const char *fields;
    const char *expected;
};

class ReadText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadText, Reads)
{
    ETagMessage m;
    m.AppendText(Line(GetParam().fields));
    // With true, FindField returns the field decoded, and it gives "" when the field is absent,
    // empty or unclosed.
    EXPECT_EQ(m.FindField("T", true), GetParam().expected);
}

// '+' is not turned into a space. A '%' without two hex digits after it is kept literally.
const TextCase kTexts[] = {
    {"escapes-either-case", "<T>a%3cb%3E%25c</T>", "a<b>%c"},
    {"plus-stays-plus", "<T>a+b</T>", "a+b"},
    {"ansi-byte", "<T>%E4</T>", "\xE4"},
    {"percent-at-end", "<T>ab%</T>", "ab%"},
    {"percent-one-char-at-end", "<T>ab%4</T>", "ab%4"},
    {"percent-not-hex", "<T>%zz1</T>", "%zz1"},
    {"absent", "<U>x</U>", ""},
    {"empty", "<T></T>", ""},
    {"unclosed", "<T>abc", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadText, ::testing::ValuesIn(kTexts), RowName());

struct DateCase {
    const char *name;
    const char *value;
    double expected;
};

class ReadDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(ReadDate, Reads)
{
    ETagMessage m;
    m.AppendText(Line(std::string("<D>") + GetParam().value + "</D>"));
    EXPECT_DOUBLE_EQ(m.GetDateField("D"), GetParam().expected);
}

// Invalid days, months or hours give 0.0, the same value as the epoch itself. The 2004 leap day is
// 38051 - 5 = 38046, five days before 5 March.
const DateCase kDates[] = {
    {"full", "05.03.2004 14:07:09", kMarch5},
    {"date-alone-is-midnight", "05.03.2004", 38051.0},
    {"day-32-invalid", "32.01.2004 10:00:00", 0.0},
    {"leap-day", "29.02.2004 00:00:00", 38046.0},
    {"no-leap-day", "29.02.2003 00:00:00", 0.0},
    {"hour-24-invalid", "05.03.2004 24:00:00", 0.0},
    {"before-epoch", "29.12.1899 06:00:00", -1.25},
    {"garbage", "yesterday", 0.0},
    {"empty", "", 0.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadDate, ::testing::ValuesIn(kDates), RowName());

TEST(ETagMessageRead, OuterElement)
{
    ETagMessage line;
    line.AppendText("<cticmd><EVENT>X</EVENT></cticmd>\r\r\n");
    ETagMessage inner;
    // Returns the outer name as written, case kept, and puts the element's inner text into the
    // second message. The trailing CR and LF are dropped.
    const auto name = line.ExtractElement(inner);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "cticmd");
    EXPECT_EQ(inner.MessageText(), "<EVENT>X</EVENT>");

    // No name, an empty name, an unclosed start tag and empty input each give no result.
    for (const char *bad : {"no element here", "<>x</>", "<CTICMD", ""}) {
        ETagMessage m, in;
        m.AppendText(bad);
        EXPECT_FALSE(m.ExtractElement(in)) << bad;
    }
    const std::string longName(97, 'A');
    ETagMessage m, in;
    m.AppendText("<" + longName + ">x</" + longName + ">");
    EXPECT_FALSE(m.ExtractElement(in)) << "names over 96 characters cannot be looked up";
}

TEST(ETagMessageRead, InnerTextKeepsItsEscapes)
{
    ETagMessage line;
    line.AppendText(Line("<T>a%3Cb</T>"));
    ETagMessage inner;
    ASSERT_TRUE(line.ExtractElement(inner));
    // Extraction leaves escapes in place, and only FindField decodes them.
    EXPECT_EQ(inner.MessageText(), "<T>a%3Cb</T>");
    EXPECT_EQ(inner.FindField("T", true), "a<b");
}

TEST(ETagMessageRead, CrAndLfAnywhereAreRemoved)
{
    ETagMessage clean, messy;
    clean.AppendText("<CTICMD><A>1</A></CTICMD>\r\n");
    messy.AppendText("<CTI\rCMD><A>\n1</A></CTICMD>\r\r\n");
    // CR and LF are removed wherever they appear, even inside a tag name, and appending a null
    // pointer adds nothing.
    messy.AppendText(static_cast<const char *>(nullptr));
    EXPECT_EQ(clean.MessageText(), messy.MessageText());
}

TEST(ETagMessageRead, BytesField)
{
    ETagMessage m;
    m.AppendText(Line("<B>00112233445566778899AABBCCDDEEFF10</B><C>0aZz1</C>"));
    std::uint8_t buf[20] = {};
    std::size_t length = 16;
    // 17 hex pairs into a capacity of 16: the first 16 bytes are written, the length stays 16 and
    // the call returns -1.
    EXPECT_EQ(m.GetBytesField("B", buf, length), -1) << "17 pairs into 16 bytes";
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(buf[15], 0xFF);
    EXPECT_EQ(buf[16], 0) << "nothing beyond the capacity";

    length = sizeof buf;
    EXPECT_EQ(m.GetBytesField("C", buf, length), 0);
    // "0aZz1" gives the lowercase pair 0x0A, the invalid pair "Zz" as 0, and the trailing "1" is
    // dropped.
    ASSERT_EQ(length, 2u) << "a single character left at the end is ignored";
    EXPECT_EQ(buf[0], 0x0A);
    EXPECT_EQ(buf[1], 0x00) << "a pair with a non-hex digit becomes 0";
}

TEST(ETagMessageRead, TextFieldIsCut)
{
    ETagMessage m;
    m.AppendText(Line("<T>" + std::string(50, '7') + "</T><Z>ab%00cd</Z>"));
    // The text is cut to the given maximum, and a decoded %00 ends it early.
    EXPECT_EQ(m.GetTextField("T", 41), std::string(41, '7'));
    EXPECT_EQ(m.GetTextField("Z", 99), "ab") << "a NUL ends the text as in a C buffer";
}

} // namespace
