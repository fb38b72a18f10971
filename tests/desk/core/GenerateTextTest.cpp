// Tests of the template expansion: placeholders, optional parts, order of keys.
#include "desk/core/GenerateText.h"
#include "desk/core/TemplateValues.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>
#include <string>

namespace {

using K = TemplateKey;

// Distinct, non-empty values, so a key expanded under the wrong name shows in the output. Cases
// clear or replace single values from here.
TemplateValues baseValues()
{
    TemplateValues v;
    v[K::RecipientAddress] = "office@acme.test";
    v[K::RecipientName] = "Office";
    v[K::CompanyName] = "Acme Ltd";
    v[K::CallerCompany] = "Globex";
    v[K::CallerPerson] = "Ann Lee";
    v[K::CallerCity] = "Springfield";
    v[K::CallerPhoneNr] = "0301234";
    v[K::YouveBeenLong] = "You've been called";
    v[K::YouveBeenShort] = "called";
    v[K::TheCallerLong] = "The caller asks for a call back";
    v[K::TheCallerShort] = "call back";
    v[K::EmailOrTel] = "ann@globex.test";
    v[K::MoreInfos] = "about the invoice";
    v[K::Header] = "HEADER";
    v[K::Footer] = "FOOTER";
    v[K::UserInitials] = "JD";
    v[K::UserName] = "jdoe";
    v[K::CurrentDate] = "14.12.26";
    v[K::CurrentTime] = "15:30:00";
    return v;
}

// One table row: the template, its expected expansion, and an optional change to the base values
// made before expanding.
struct Case {
    const char *name;
    const char *text;
    const char *expected;
    std::function<void(TemplateValues &)> adjust = {};
};

// Lets gtest name a failing case by its name instead of dumping the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class GenerateTextTable : public ::testing::TestWithParam<Case> { };

TEST_P(GenerateTextTable, Expands)
{
    const Case &c = GetParam();
    TemplateValues v = baseValues();
    if (c.adjust)
        c.adjust(v);
    EXPECT_EQ(GenerateText(QString::fromUtf8(c.text), v).toStdString(), std::string(c.expected));
}

// The change most cases use. An empty CallerCompany drops any optional part that holds
// %CallerCompany%, while $CallerCompany$ inside a part only becomes empty text.
const auto emptyCompany = [](TemplateValues &v) { v[K::CallerCompany].clear(); };

// The cases show these rules: %Key% and $Key$ expand alike and are case-sensitive; unknown names
// and stray signs stay as they are; a part between "<|" and "|>" goes when a primary placeholder
// inside it is empty; unmatched markers stay text.
INSTANTIATE_TEST_SUITE_P(Cases, GenerateTextTable,
    ::testing::Values(Case{"plain_text_unchanged", "Hello, 100% sure $5 <b>", "Hello, 100% sure $5 <b>"},
        Case{"primary_form", "By %CallerPerson%.", "By Ann Lee."},
        Case{"secondary_form", "By $CallerPerson$.", "By Ann Lee."},
        Case{"both_forms_same_value", "%CompanyName%/$CompanyName$", "Acme Ltd/Acme Ltd"},
        Case{"names_are_case_sensitive", "%callerperson% $CALLERPERSON$ %CallerPerson$",
            "%callerperson% $CALLERPERSON$ %CallerPerson$"},
        Case{"unknown_names_stay", "%Foo% $Bar$ %% $$", "%Foo% $Bar$ %% $$"},
        Case{"doubled_signs_around_key", "%%CallerPerson%%", "%Ann Lee%"},
        Case{"worked_example_part_dropped",
            "Call from %CallerPerson%<| of %CallerCompany%|>, phone $CallerPhoneNr$.",
            "Call from Ann Lee, phone 0301234.", emptyCompany},
        Case{"worked_example_part_kept",
            "Call from %CallerPerson%<| of %CallerCompany%|>, phone $CallerPhoneNr$.",
            "Call from Ann Lee of Globex, phone 0301234."},
        Case{"empty_caller_number_in_secondary",
            "Call from %CallerPerson%<| of %CallerCompany%|>, phone $CallerPhoneNr$.",
            "Call from Ann Lee of Globex, phone .", [](TemplateValues &v) { v[K::CallerPhoneNr].clear(); }},
        Case{"optional_part_all_values_kept", "<|%CallerPerson%, %CallerCity%|>!", "Ann Lee, Springfield!"},
        Case{"optional_part_secondary_empty_stays", "[<|co: $CallerCompany$|>]", "[co: ]", emptyCompany},
        Case{"optional_part_without_placeholder_stays", "a<||>b<|c|>d", "abcd"},
        Case{"two_optional_parts_each_on_its_own", "<|A %CallerCompany%.|><|B %CallerCity%.|>",
            "B Springfield.", emptyCompany},
        Case{"print_drops_part_with_empty_name", "To<| %RecipientName%|>: %RecipientAddress%", "To: -Print-",
            [](TemplateValues &v) {
                // "-Print-" stands where the address would be. The empty name removes "
                // %RecipientName%" together with its blank, giving "To: -Print-".
                v[K::RecipientAddress] = "-Print-";
                v[K::RecipientName].clear();
            }},
        Case{"open_without_close_keeps_markers", "x <|%CallerCompany% y", "x <|Globex y"},
        Case{"close_before_open_stays_text", "a|>b<|c|>d", "a|>bcd"},
        Case{"close_sharing_bar_with_open", "<|>x|>", ">x"}, Case{"lone_shared_marker", "<|>", "<|>"},
        Case{"only_closing_markers", "|>|>|>", "|>|>|>"}, Case{"only_opening_markers", "<|<|<|", "<|<|<|"},
        Case{"nested_markers_resolved_in_passes", "<|a<|b|>c|>", "abc"},
        Case{"nested_inner_empty_drops_outer_head", "<|a<|%CallerCompany%|>c|>", "c|>", emptyCompany},
        Case{"marker_joined_by_removal", "<<|%CallerCompany%|>|x|>", "x", emptyCompany},
        Case{"close_joined_by_kept_part", "<|a|<|b||>>", "a|b"},
        Case{"markers_in_values_stay", "%CallerCompany%", "<|x Ann Lee|>",
            [](TemplateValues &v) { v[K::CallerCompany] = "<|x %CallerPerson%|>"; }},
        Case{"value_with_own_secondary_replaced_once", "%CallerPerson%", "[[$CallerPerson$]]",
            [](TemplateValues &v) { v[K::CallerPerson] = "[$CallerPerson$]"; }},
        Case{"header_keeps_earlier_keys_literal", "%Header%", "Dear %RecipientName% $CallerPerson$, jdoe JD",
            [](TemplateValues &v) {
                // Keys before Header (RecipientName, CallerPerson) stay literal while those after
                // it (UserName, UserInitials) expand. So keys are replaced in order, and a value
                // only sees keys that come later.
                v[K::Header] = "Dear %RecipientName% $CallerPerson$, %UserName% $UserInitials$";
            }},
        Case{"footer_expands_later_keys", "%Footer%", "FOOTER jdoe 14.12.26 15:30:00 %MoreInfos%",
            [](TemplateValues &v) {
                // MoreInfos comes before Footer, so it stays literal while the user name, date and
                // time expand.
                v[K::Footer] = "FOOTER %UserName% %CurrentDate% $CurrentTime$ %MoreInfos%";
            }},
        Case{"footer_inside_header_expanded", "$Header$", "H: F jdoe",
            [](TemplateValues &v) {
                // Footer comes after Header, so %Footer% inside the header expands, and so does
                // %UserName% inside the footer.
                v[K::Header] = "H: %Footer%";
                v[K::Footer] = "F %UserName%";
            }},
        Case{"value_with_earlier_key_stays", "%UserName%", "%CompanyName%",
            [](TemplateValues &v) { v[K::UserName] = "%CompanyName%"; }}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// kTemplateKeyNames[k] names the value at v.value[k]; both placeholder forms must yield that
// value.
TEST(GenerateText, EveryKeyInBothForms)
{
    const TemplateValues v = baseValues();
    for (std::size_t k = 0; k < kTemplateKeyCount; ++k) {
        const QString name = QString::fromLatin1(kTemplateKeyNames[k]);
        EXPECT_EQ(GenerateText(u'%' + name + u'%', v), v.value[k]) << kTemplateKeyNames[k];
        EXPECT_EQ(GenerateText(u'$' + name + u'$', v), v.value[k]) << kTemplateKeyNames[k];
    }
}

// Each key in turn is emptied, and a part holding its primary form must go. For CallerCity,
// "a<|(%CallerCity%)|>b" gives "ab", where a filled city would give "a(Springfield)b".
TEST(GenerateText, EveryEmptyPrimaryDropsItsPart)
{
    for (std::size_t k = 0; k < kTemplateKeyCount; ++k) {
        TemplateValues v = baseValues();
        v.value[k].clear();
        const QString name = QString::fromLatin1(kTemplateKeyNames[k]);
        EXPECT_EQ(GenerateText("a<|(%" + name + "%)|>b", v), "ab") << kTemplateKeyNames[k];
    }
}

// Straightforward form of the optional-part rule: restart from the start of
// the text after every pass.
QString referenceResolve(QString text, const TemplateValues &v)
{
    // Each pass pairs the first "<|" with the first "|>" found after it. Searching from open+2
    // keeps "<|>" from closing itself, so "<|>x|>" gives ">x" and a lone "<|>" stays.
    for (;;) {
        const qsizetype open = text.indexOf("<|");
        // With no opener left, the rest is text, closers included: "|>|>|>" stays.
        if (open < 0)
            return text;
        const qsizetype close = text.indexOf("|>", open + 2);
        // An opener with no closer after it stops the loop, and it stays text together with any
        // later openers, as in "x <|Globex y".
        if (close < 0)
            return text;
        const QString inner = text.mid(open + 2, close - open - 2);
        // A part drops when any key with an empty value appears inside it in its %Key% form; the
        // $Key$ form never drops one.
        bool drop = false;
        for (std::size_t k = 0; k < kTemplateKeyCount; ++k)
            drop = drop
                || (v.value[k].isEmpty()
                    && inner.contains(u'%' + QString::fromLatin1(kTemplateKeyNames[k]) + u'%'));
        // Each pass removes four marker characters, so the loop ends. Restarting lets markers
        // joined by a removal pair up: with an empty company, "<<|%CallerCompany%|>|x|>" becomes
        // "<|x|>" and then "x".
        text = text.left(open) + (drop ? QString() : inner) + text.mid(close + 2);
    }
}

// Random texts made of markers and placeholders: the one-pass resolution ends
// and agrees with the plain rule, also for stray, nested and joined markers.
TEST(GenerateText, OptionalPartsAgreeWithPlainRuleOnRandomTexts)
{
    // The company is empty and the person is filled, so parts are both dropped and kept.
    TemplateValues v = baseValues();
    v[K::CallerCompany].clear();
    // Single signs let markers form across neighbouring pieces and through removals, which a
    // hand-written table would hardly cover.
    const QStringList pieces
        = {"<", "|", ">", "<|", "|>", "a", "%CallerCompany%", "%CallerPerson%", "$CallerCompany$", "%"};
    // The fixed seed gives the same 20000 texts on every run, so a failure repeats.
    QRandomGenerator rng(4711);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // bounded(1, 24) yields between 1 and 23 pieces.
        const int length = rng.bounded(1, 24);
        for (int i = 0; i < length; ++i)
            text += pieces[rng.bounded(int(pieces.size()))];
        // ASSERT stops at the first text where the two disagree and prints that text.
        ASSERT_EQ(ResolveOptionalParts(text, v), referenceResolve(text, v)) << text.toStdString();
    }
}

// A message text that is HTML takes what came from the caller as text; the
// stored texts keep their markup. Every caller value carries all four signs.
// Cases named "html_" go out as HTML, "plain_" as plain text.
struct MessageCase {
    const char *name;
    const char *text;
    const char *expected;
    std::function<void(CallInputs &, StoredTemplateTexts &)> adjust = {};
};

void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.name;
}

class GenerateMessageTextTable : public ::testing::TestWithParam<MessageCase> { };

TEST_P(GenerateMessageTextTable, EscapesCallerValuesInHtmlOnly)
{
    const MessageCase &c = GetParam();
    CallInputs in;
    in.callerCompany = "Lee & <i>Co</i>";
    in.callerPerson = "<b>x</b> & \"y\"";
    in.callerCity = "<u>Ulm</u>";
    in.callerPhoneNr = "030<1>";
    in.youveBeenText = "<s>called</s>";
    in.theCallerText = "asks \"why\"";
    in.emailOrTel = "<a@b.test>";
    in.moreInfos = "<img src=\"http://x.test/p.png\">";
    in.userInitials = "<J>";
    in.userName = "jdoe";
    // The stored texts in field order: company name, the four chosen answer texts, header and
    // footer. Each carries markup that must pass through raw.
    StoredTemplateTexts stored{"A&B <Ltd>", "<em>long</em>", "<em>short</em>", "<em>back</em>", "<em>b</em>",
        "<h1>Head</h1>", "<hr>Foot"};
    if (c.adjust)
        c.adjust(in, stored);
    // The fixed date keeps the output the same on every run. The recipient address and name carry
    // angle brackets to show that they, too, pass unescaped.
    const TemplateValues v = MakeTemplateValues(in, stored, QDateTime(QDate(2026, 12, 14), QTime(15, 30)),
        "<rcpt@x.test>", "<Office>");
    const MessageText out = GenerateMessageText(QString::fromUtf8(c.text), v);
    EXPECT_EQ(out.text.toStdString(), std::string(c.expected));
    // The name says what the message is: only its stored parts decide.
    EXPECT_EQ(out.html, std::string(c.name).starts_with("html_"));
}

// Setting both indexes takes the answers from the stored texts, which keep their markup, instead
// of the typed ones, which are escaped.
const auto chooseAnswers = [](CallInputs &in, StoredTemplateTexts &) {
    in.youveBeenIndex = 0;
    in.theCallerIndex = 1;
};

// The cases show that the first character not coming from a caller value decides HTML.
// "%CallerCity%<p>" is HTML, " <p>" with its leading blank is plain, and a dropped optional part
// leaves "<p>" first. In HTML, "<br>" goes before each line end of a typed value.
INSTANTIATE_TEST_SUITE_P(Cases, GenerateMessageTextTable,
    ::testing::Values(
        MessageCase{"html_caller_person", "<p>%CallerPerson%</p>", "<p>&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;</p>"},
        MessageCase{"html_caller_person_secondary", "<p>$CallerPerson$</p>",
            "<p>&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;</p>"},
        MessageCase{"html_caller_company", "<p>%CallerCompany%", "<p>Lee &amp; &lt;i&gt;Co&lt;/i&gt;"},
        MessageCase{"html_caller_city", "<p>%CallerCity%", "<p>&lt;u&gt;Ulm&lt;/u&gt;"},
        MessageCase{"html_caller_number", "<p>%CallerPhoneNr%", "<p>030&lt;1&gt;"},
        MessageCase{"html_email_or_tel", "<p>%EmailOrTel%", "<p>&lt;a@b.test&gt;"},
        MessageCase{"html_more_infos", "<p>%MoreInfos%", "<p>&lt;img src=&quot;http://x.test/p.png&quot;&gt;"},
        MessageCase{"html_typed_answers", "<p>%YouveBeenLong%|$YouveBeenShort$|%TheCallerLong%|$TheCallerShort$",
            "<p>&lt;s&gt;called&lt;/s&gt;|&lt;s&gt;called&lt;/s&gt;|asks &quot;why&quot;|asks &quot;why&quot;"},
        MessageCase{"html_chosen_answers_are_stored_texts",
            "<p>%YouveBeenLong%|$YouveBeenShort$|%TheCallerLong%|$TheCallerShort$",
            "<p><em>long</em>|<em>short</em>|<em>back</em>|<em>b</em>", chooseAnswers},
        MessageCase{"html_stored_and_own_values_raw",
            "<p>%Header%%Footer% %CompanyName% %RecipientName% %RecipientAddress% %UserName%",
            "<p><h1>Head</h1><hr>Foot A&B <Ltd> <Office> <rcpt@x.test> jdoe"},
        MessageCase{"html_initials", "<p>%UserInitials%|$UserInitials$", "<p>&lt;J&gt;|&lt;J&gt;"},
        MessageCase{"plain_initials", "%UserInitials%", "<J>"},
        // A note typed on several lines keeps its lines, whatever its line ends.
        MessageCase{"html_note_lines", "<p>%MoreInfos%</p>", "<p>a &amp; b<br>\nc<br>\r\nd<br>\re</p>",
            [](CallInputs &in, StoredTemplateTexts &) { in.moreInfos = "a & b\nc\r\nd\re"; }},
        MessageCase{"html_caller_lines", "<p>%CallerCompany%", "<p>Lee<br>\nCo",
            [](CallInputs &in, StoredTemplateTexts &) { in.callerCompany = "Lee\nCo"; }},
        MessageCase{"plain_note_lines", "%MoreInfos%", "a & b\nc\r\nd",
            [](CallInputs &in, StoredTemplateTexts &) { in.moreInfos = "a & b\nc\r\nd"; }},
        // The stored texts keep their lines as they are: their markup says how they show.
        MessageCase{"html_header_lines_as_stored", "<p>%Header%", "<p>Head\r\nLine",
            [](CallInputs &, StoredTemplateTexts &s) { s.header = "Head\r\nLine"; }},
        MessageCase{"html_placeholder_in_header_stays_literal", "<p>%Header%", "<p><b>%CallerPerson%</b> jdoe",
            [](CallInputs &, StoredTemplateTexts &s) { s.header = "<b>%CallerPerson%</b> %UserName%"; }},
        MessageCase{"html_after_dropped_optional_part", "<|%CallerCity%|><p>%CallerPerson%",
            "<p>&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;",
            [](CallInputs &in, StoredTemplateTexts &) { in.callerCity.clear(); }},
        MessageCase{"plain_text_as_typed", "From %CallerPerson%, %CallerCompany%: %MoreInfos%",
            "From <b>x</b> & \"y\", Lee & <i>Co</i>: <img src=\"http://x.test/p.png\">"},
        MessageCase{"plain_after_kept_optional_part", "<|%CallerCity%: |>%CallerPerson%",
            "<u>Ulm</u>: <b>x</b> & \"y\""},
        MessageCase{"plain_when_blank_before_tag", " <p>%CallerPerson%", " <p><b>x</b> & \"y\""},
        // The shipped e-mail texts begin with the header.
        MessageCase{"html_header_first", "%Header%\r\nFrom %CallerPerson%",
            "<h1>Head</h1>\r\nFrom &lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;"},
        MessageCase{"plain_header_first", "%Header%\r\nFrom %CallerPerson%", "Head\r\nFrom <b>x</b> & \"y\"",
            [](CallInputs &, StoredTemplateTexts &s) { s.header = "Head"; }},
        MessageCase{"plain_typed_value_first", "%CallerPerson% called", "<b>x</b> & \"y\" called"},
        MessageCase{"html_typed_value_before_stored_markup", "%CallerCity%<p>%CallerPerson%",
            "&lt;u&gt;Ulm&lt;/u&gt;<p>&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;"},
        MessageCase{"plain_typed_answer_first", "%YouveBeenLong% by %CallerPerson%",
            "<s>called</s> by <b>x</b> & \"y\""},
        MessageCase{"html_chosen_answer_first", "%YouveBeenLong% by %CallerPerson%",
            "<em>long</em> by &lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;", chooseAnswers}),
    [](const ::testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.name); });

// Recipient and subject texts expand with GenerateText: never escaped, even
// when they begin with "<".
TEST(GenerateText, NeverEscapesEvenWhenTextLooksLikeHtml)
{
    CallInputs in;
    in.callerPerson = "<b>x</b> & \"y\"";
    // The stored texts and the recipient name are left empty; only the address and the caller
    // person matter here.
    const TemplateValues v = MakeTemplateValues(in, {}, QDateTime::currentDateTime(), "a@b.test", "");
    EXPECT_EQ(GenerateText("<%RecipientAddress%> %CallerPerson%", v), "<a@b.test> <b>x</b> & \"y\"");
}

} // namespace
