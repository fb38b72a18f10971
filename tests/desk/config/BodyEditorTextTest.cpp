// Finding and rewriting template variables in a box's text, as the body editor's clicks and options do.
#include "desk/config/BodyEditorText.h"

#include <gtest/gtest.h>

namespace {

// One row per case: the text, the caret position, and the expected selection start, length and
// delimiter form.
struct CaretCase {
    const char *name;
    const char *text;
    int caret;
    int start; // -1: no variable holds the caret
    int length;
    VariableForm form;
};

class VariableAtCaretTest : public ::testing::TestWithParam<CaretCase> {};

// Cases with a negative start expect no match at all; the others must match start, length and form
// exactly.
TEST_P(VariableAtCaretTest, FindsTheVariableThatHoldsTheCaret)
{
    const CaretCase &c = GetParam();
    const auto hit = VariableAtCaret(QString::fromUtf8(c.text), c.caret);
    if (c.start < 0) {
        EXPECT_FALSE(hit.has_value());
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->selection.start, c.start);
    EXPECT_EQ(hit->selection.length, c.length);
    EXPECT_EQ(hit->form, c.form);
}

constexpr auto P = VariableForm::Primary;
constexpr auto S = VariableForm::Secondary;

// In "Hi %CompanyName%!" the variable covers indexes 3 to 15, length 13: a caret at 3 (before the
// opening %) or at 16 (after the closing one) still hits it, 2 and 17 do not. Keys match
// case-sensitively, and unknown keys never match. Where a caret touches two variables, as at 8 in
// "%Header%%Footer%" or 13 in "$CompanyName$%RecipientName%", the expected hit is the one the case
// names; at 10 in "$UserName$%UserName%" the %-form wins.
INSTANTIATE_TEST_SUITE_P(Cases, VariableAtCaretTest,
    ::testing::Values(CaretCase{"inside_primary", "Hi %CompanyName%!", 8, 3, 13, P},
        CaretCase{"directly_before_opening", "Hi %CompanyName%!", 3, 3, 13, P},
        CaretCase{"directly_after_closing", "Hi %CompanyName%!", 16, 3, 13, P},
        CaretCase{"one_before", "Hi %CompanyName%!", 2, -1, 0, P},
        CaretCase{"one_after", "Hi %CompanyName%!", 17, -1, 0, P},
        CaretCase{"case_differs", "Hi %companyname%!", 8, -1, 0, P},
        CaretCase{"secondary", "x $CallerCity$ y", 5, 2, 12, S},
        CaretCase{"no_variable", "plain text", 3, -1, 0, P},
        CaretCase{"header_before_footer", "%Header%%Footer%", 8, 0, 8, P},
        CaretCase{"later_occurrence", "%UserName% and %UserName%", 20, 15, 10, P},
        CaretCase{"earlier_key_wins", "$CompanyName$%RecipientName%", 13, 13, 15, P},
        CaretCase{"primary_before_secondary", "$UserName$%UserName%", 10, 10, 10, P},
        CaretCase{"unknown_key", "%Nobody%", 2, -1, 0, P}),
    [](const auto &info) { return std::string(info.param.name); });

// SwitchedVariable swaps only the delimiters and leaves texts shorter than two characters as they
// are. OptionalPart wraps its text in "<|" and "|>", and VariableText builds a key by its index in
// the given form.
TEST(BodyEditorText, DelimiterSwitchAndOptionalPart)
{
    EXPECT_EQ(SwitchedVariable("%CompanyName%", VariableForm::Secondary), "$CompanyName$");
    EXPECT_EQ(SwitchedVariable("$CompanyName$", VariableForm::Primary), "%CompanyName%");
    // Too short to be a variable: nothing to rewrite.
    EXPECT_EQ(SwitchedVariable("%", VariableForm::Secondary), "%");
    EXPECT_EQ(SwitchedVariable("", VariableForm::Secondary), "");
    EXPECT_EQ(OptionalPart(" of %CallerCompany%"), "<| of %CallerCompany%|>");
    EXPECT_EQ(VariableText(0, VariableForm::Primary), "%RecipientAddress%");
    EXPECT_EQ(VariableText(18, VariableForm::Secondary), "$CurrentTime$");
}

// The box shows LF where the stored row has CR LF; the round trip keeps the empty line between
// "one" and "two".
TEST(BodyEditorText, LineEndsBetweenRowAndBox)
{
    EXPECT_EQ(ToBoxLines("a\r\nb\r\n"), "a\nb\n");
    EXPECT_EQ(FromBoxLines("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(FromBoxLines(ToBoxLines("one\r\n\r\ntwo")), "one\r\n\r\ntwo");
}

} // namespace
