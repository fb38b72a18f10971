// Tables of the dialling-string filters, CSV fields, the ini-format reader and percent encoding.
#include "telephony/util/ESysUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// One row holds the filter, the input text, the text the filter must leave in place and its return
// value.
struct FilterRow {
    const char* name;
    std::function<int(char*)> filter;
    const char* input;
    const char* output;
    int result;
};

class ESysUtilFilter : public testing::TestWithParam<FilterRow> {};

TEST_P(ESysUtilFilter, KeepsWhatTheFilterAllows)
{
    char text[64];
    // The input is copied into a writable buffer because each filter edits the text in place.
    std::snprintf(text, sizeof text, "%s", GetParam().input);
    EXPECT_EQ(GetParam().filter(text), GetParam().result);
    EXPECT_STREQ(text, GetParam().output);
}

// KeepDialDigitsPlus keeps '+' and stops at '^', so "+49 30^99" leaves "+4930". VanityToDigits
// maps letters of either case to keypad digits and drops other characters: "Flowers" gives 3569377
// and "qz" gives 79. The trim row returns 0 when the returned pointer is the buffer itself. The
// remove row returns the distance to the returned end, which is 3 for "123".
INSTANTIATE_TEST_SUITE_P(
    Rows, ESysUtilFilter,
    testing::Values(
        FilterRow{"digits", ESysUtil::KeepDigits, "+49 (30) 1234-5*#", "493012345", 0},
        FilterRow{"dial_digits", ESysUtil::KeepDialDigits, "+49 30*12#x", "4930*12#", 0},
        FilterRow{"dial_digits_plus_stops_at_caret", ESysUtil::KeepDialDigitsPlus, "+49 30^99", "+4930", 0},
        FilterRow{"dial_alnum", ESysUtil::KeepDialAlnum, "0800-Flowers*#!", "0800Flowers*#", 0},
        FilterRow{"vanity_letters_to_keypad", ESysUtil::VanityToDigits, "1-800-Flowers, qz!", "1800356937779", 0},
        FilterRow{"vanity_keeps_star_and_hash", ESysUtil::VanityToDigits, "*ab#", "*22#", 0},
        FilterRow{"trim_blanks", [](char* t) { return ESysUtil::TrimBlanks(t) == t ? 0 : 1; }, "  a b  ", "a b", 0},
        FilterRow{"remove_char", [](char* t) { return int(ESysUtil::RemoveChar(t, '-') - t); }, "1-2-3", "123", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ESysUtilFilters, NullTextsAndDialStrings)
{
    EXPECT_EQ(ESysUtil::KeepDigits(nullptr), -1);
    EXPECT_EQ(ESysUtil::VanityToDigits(nullptr), -1);
    EXPECT_EQ(ESysUtil::TrimBlanks(nullptr), nullptr);
    EXPECT_EQ(ESysUtil::IsDialString(nullptr), 0);
    EXPECT_EQ(ESysUtil::IsDialString(""), 1);
    EXPECT_EQ(ESysUtil::IsDialString("0301234*#"), 1);
    // '+' is not a dial character, while an empty string still counts as a dial string.
    EXPECT_EQ(ESysUtil::IsDialString("+49301234"), 0);
    // The freed tail of a trimmed text is cleared.
    char text[8] = {' ', 'a', ' ', ' ', 'x', 'y', 0, 0};
    // Ending the text at index 4 leaves "y" behind the terminator, so only the four bytes that
    // held the text are checked.
    text[4] = 0;
    ESysUtil::TrimBlanks(text);
    EXPECT_EQ(std::string(text, 4), std::string("a\0\0\0", 4));
}

TEST(ESysUtilFilters, CsvFields)
{
    char buffer[32];
    // Fields are 1-based, and a quoted field keeps its separator. A size of 0 sets no limit here,
    // while 4 below keeps three characters plus the terminator. A field past the end returns -1
    // and leaves the buffer empty.
    EXPECT_EQ(ESysUtil::GetCsvField("a;\"b;c\";d", 2, ';', buffer, 0), 0);
    EXPECT_STREQ(buffer, "b;c");
    EXPECT_EQ(ESysUtil::GetCsvField("a;b;c", 3, ';', buffer, 0), 0);
    EXPECT_STREQ(buffer, "c");
    EXPECT_EQ(ESysUtil::GetCsvField("a;b;c", 4, ';', buffer, 0), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ESysUtil::GetCsvField("a;;c", 2, ';', buffer, 0), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ESysUtil::GetCsvField("abcdef", 1, ';', buffer, 4), 0);
    EXPECT_STREQ(buffer, "abc");
    // Empty input, field 0 and a '\0' separator all fail with -1.
    EXPECT_EQ(ESysUtil::GetCsvField("", 1, ';', buffer, 0), -1);
    EXPECT_EQ(ESysUtil::GetCsvField("a", 0, ';', buffer, 0), -1);
    EXPECT_EQ(ESysUtil::GetCsvField("a", 1, '\0', buffer, 0), -1);
}

TEST(ESysUtilFilters, ScanIniValue)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("client.ini").toStdString();
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("[Other]\nServer=wrong\n[Connection2]\nServer =blank\nServerName=long\nServer=cti1\r\n"
               "[Else]\nPort=7202\n[Connection]\nPort=1\n",
               f);
    std::fclose(f);
    // The return value is the length of the value copied, the default included. The trailing "\r"
    // after "cti1" is not part of the value, and "ServerName" is not taken for "Server".
    char value[16];
    // The section only has to begin with the name; "Server =" is not the key.
    EXPECT_EQ(ESysUtil::ScanIniValue("Connection", "Server", "none", value, sizeof value, path.c_str()), 4);
    EXPECT_STREQ(value, "cti1");
    // The next section of another name ends the search.
    EXPECT_EQ(ESysUtil::ScanIniValue("Connection", "Port", "0", value, sizeof value, path.c_str()), 1);
    // The search stops at [Else], so the "Port=1" of the later [Connection] is never read and the
    // default "0" is copied, with length 1.
    EXPECT_STREQ(value, "0");
    // A size of 3 keeps two characters of "7202" plus the terminator; a null path returns 0.
    EXPECT_EQ(ESysUtil::ScanIniValue("Else", "Port", "0", value, 3, path.c_str()), 2);
    EXPECT_STREQ(value, "72");
    EXPECT_EQ(ESysUtil::ScanIniValue("Else", "Port", "0", value, sizeof value, nullptr), 0);
}

TEST(ESysUtilFilters, PercentEncoding)
{
    // The first row's characters pass through unchanged, and the second row's become %XX in
    // upper-case hex. Of the bytes outside the printable range, 0x01 and 0x7F are encoded while
    // 0x1E and 0xE4 pass through.
    const std::pair<std::string, std::string> rows[] = {
        {"a b#$%&'()+,-.;=@[]^_`{|}~", "a b#$%&'()+,-.;=@[]^_`{|}~"},
        {"!\"*/:<>?\\", "%21%22%2A%2F%3A%3C%3E%3F%5C"},
        {std::string("\x01\x1e\x7f\xe4", 4), std::string("%01\x1e%7F\xe4", 8)},
        {"Tel: +49", "Tel%3A +49"},
    };
    for (const auto& [text, encoded] : rows)
        EXPECT_EQ(ESysUtil::PercentEncodeText(text), encoded) << text;
}

} // namespace
