// Tables of the string extension's editing, search and field operations.
#include <gtest/gtest.h>

#include <functional>

#include "telephony/util/EStringExt.h"

namespace {

// One table row holds the starting text, one edit applied to it and the text that edit must leave.
// An edit lambda may also check the call's return value.
struct EditRow {
    const char* name;
    const char* before;
    std::function<void(EStringExt&)> edit;
    const char* after;
};

class EStringExtEdit : public testing::TestWithParam<EditRow> {};

TEST_P(EStringExtEdit, GivesTheExpectedText)
{
    EStringExt s(GetParam().before);
    GetParam().edit(s);
    EXPECT_EQ(std::string(s), GetParam().after);
}

// InsertPadded fills with spaces up to a position past the end ("ab" at 5 gives "ab", three
// spaces, then "X") and treats a negative position as 0, but an empty text changes nothing.
// DeleteAt deletes to the end on a negative count, clips a count that runs past the end, and
// ignores a position at the end or below 0. ReplaceText returns how many replacements it made and
// does not rescan the inserted text, so "aa" becomes "aaaa" after two. The no-case form keeps the
// new text's case.
INSTANTIATE_TEST_SUITE_P(
    Rows, EStringExtEdit,
    testing::Values(
        EditRow{"insert_inside", "abcd", [](EStringExt& s) { s.InsertPadded(2, "XY"); }, "abXYcd"},
        EditRow{"insert_beyond_end_pads", "ab", [](EStringExt& s) { s.InsertPadded(5, "X"); }, "ab   X"},
        EditRow{"insert_at_end", "ab", [](EStringExt& s) { s.InsertPadded(2, 'X'); }, "abX"},
        EditRow{"insert_empty_text", "ab", [](EStringExt& s) { s.InsertPadded(5, ""); }, "ab"},
        EditRow{"insert_negative_position", "ab", [](EStringExt& s) { s.InsertPadded(-3, "X"); }, "Xab"},
        EditRow{"delete_to_end_by_negative_count", "abcd", [](EStringExt& s) { s.DeleteAt(1, -1); }, "a"},
        EditRow{"delete_count_beyond_rest", "abcd", [](EStringExt& s) { s.DeleteAt(2, 99); }, "ab"},
        EditRow{"delete_middle", "abcd", [](EStringExt& s) { s.DeleteAt(1, 2); }, "ad"},
        EditRow{"delete_at_end_unchanged", "abcd", [](EStringExt& s) { s.DeleteAt(4, 1); }, "abcd"},
        EditRow{"delete_negative_position", "abcd", [](EStringExt& s) { s.DeleteAt(-1, 1); }, "abcd"},
        EditRow{"replace_at", "abcdef", [](EStringExt& s) { s.ReplaceAt(1, 3, "XY"); }, "aXYef"},
        EditRow{"replace_first", "a-b-c", [](EStringExt& s) { EXPECT_EQ(s.ReplaceText("-", "+", false), 1); }, "a+b-c"},
        EditRow{"replace_all_by_longer_containing_it", "aa",
                [](EStringExt& s) { EXPECT_EQ(s.ReplaceText("a", "aa", true), 2); }, "aaaa"},
        EditRow{"replace_empty_old_text", "abc", [](EStringExt& s) { EXPECT_EQ(s.ReplaceText("", "x", true), 0); }, "abc"},
        EditRow{"replace_no_case_keeps_other_text", "Tel TEL tel",
                [](EStringExt& s) { EXPECT_EQ(s.ReplaceTextNoCase("tEl", "Fax", true), 3); }, "Fax Fax Fax"},
        EditRow{"replace_no_case_by_longer_containing_it", "AbAB",
                [](EStringExt& s) { EXPECT_EQ(s.ReplaceTextNoCase("ab", "xAbx", true), 2); }, "xAbxxAbx"}),
    [](const auto& info) { return std::string(info.param.name); });

// Indices are 0-based and -1 means not found. In "Line <TAG> line <tag>", 'l' searched without
// case from 1 skips the 'L' at 0 and finds 11; "<tag>" searched from 6 skips "<TAG>" at 5 and
// finds 16.
TEST(EStringExt, FindsFromAPosition)
{
    const EStringExt s("Line <TAG> line <tag>");
    EXPECT_EQ(s.FindFrom('L', 0), 0);
    EXPECT_EQ(s.FindFrom('L', 1), -1);
    EXPECT_EQ(s.FindFrom("line", 0), 11);
    EXPECT_EQ(s.FindFrom("line", 30), -1);
    EXPECT_EQ(s.FindFromNoCase('l', 1), 11);
    EXPECT_EQ(s.FindFromNoCase('T', 0), 6);
    EXPECT_EQ(s.FindFromNoCase("<tag>", 6), 16);
    EXPECT_EQ(s.FindFromNoCase("<tag>", 0), 5);
    EXPECT_EQ(s.FindFromNoCase('q', 0), -1);
}

// The match must start at or before the given position; -1 or a position past the end starts from
// the last one. In "abcABCabc" searched from 5, the "abc" at 6 starts too late and the "ABC" at 3
// differs in case, so 0 is found.
TEST(EStringExt, FindsBackwards)
{
    const EStringExt s("abcABCabc");
    EXPECT_EQ(s.ReverseFindFrom("abc", -1), 6);
    EXPECT_EQ(s.ReverseFindFrom("abc", 5), 0);  // found at position 0
    EXPECT_EQ(s.ReverseFindFrom("abc", 99), 6); // outside: from the last position
    EXPECT_EQ(s.ReverseFindFrom("ABC", 2), -1);
    EXPECT_EQ(s.ReverseFindNoCase("ABC", 5), 3);
    EXPECT_EQ(s.ReverseFindNoCase('B', -1), 7);
    EXPECT_EQ(s.ReverseFindFrom("", -1), -1);
    EXPECT_EQ(EStringExt("").ReverseFindFrom("a", -1), -1);
}

// Fields are 0-based. Adjacent separators give an empty field, and an index that is out of range
// or negative gives an empty string. The count is the number of separators plus one, so "a;;b;c"
// has 4, while empty text or an empty separator counts 1. "::" is taken as one separator.
TEST(EStringExt, SplitsFields)
{
    const EStringExt s("a;;b;c");
    EXPECT_EQ(std::string(s.GetField(';', 0)), "a");
    EXPECT_EQ(std::string(s.GetField(';', 1)), "");
    EXPECT_EQ(std::string(s.GetField(";", 3)), "c");
    EXPECT_EQ(std::string(s.GetField(';', 4)), "");
    EXPECT_EQ(std::string(s.GetField(';', -1)), "");
    EXPECT_EQ(s.GetFieldCount(';'), 4);
    EXPECT_EQ(std::string(EStringExt("a::b").GetField("::", 1)), "b");
    EXPECT_EQ(std::string(EStringExt("whole").GetField(',', 0)), "whole");
    EXPECT_EQ(EStringExt("whole").GetFieldCount(','), 1);
    EXPECT_EQ(EStringExt("").GetFieldCount(","), 1);
    EXPECT_EQ(EStringExt("a,b").GetFieldCount(""), 1);
}

TEST(EStringExt, TakesTextBetweenMarkers)
{
    const EStringExt s("<a>1</a><a>22</a><a>333</a>");
    EXPECT_EQ(std::string(s.GetBetween("<a>", "</a>", 0)), "1");
    EXPECT_EQ(std::string(s.GetBetween("<a>", "</a>", 1)), "22");
    EXPECT_EQ(std::string(s.GetBetween("<a>", "</a>", 2)), "333");
    // Occurrences are counted from 0 and there are three pairs here. Index 3, a missing marker or
    // a huge index each give an empty string.
    EXPECT_EQ(std::string(s.GetBetween("<a>", "</a>", 3)), "");
    EXPECT_EQ(std::string(s.GetBetween("<a>", "</b>", 0)), "");
    EXPECT_EQ(std::string(s.GetBetween("<b>", "</a>", 0)), "");
    EXPECT_EQ(std::string(s.GetBetween("<a>", "", 1000000000)), "");
}

} // namespace
