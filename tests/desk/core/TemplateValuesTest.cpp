// Tests of how the placeholder values are put together from the call window and the database.
#include "desk/core/TemplateValues.h"

#include <gtest/gtest.h>

namespace {

using K = TemplateKey;

const QDateTime kNow(QDate(2026, 12, 14), QTime(15, 30, 5));

// Every caller field is filled, and the answer indexes keep their defaults unless a test sets
// them.
CallInputs inputs()
{
    CallInputs in;
    in.clientMSN = "0301111";
    in.callerCompany = "Globex";
    in.callerPerson = "Ann Lee";
    in.callerCity = "Springfield";
    in.callerPhoneNr = "0301234";
    in.emailOrTel = "ann@globex.test";
    in.moreInfos = "about the invoice";
    in.userInitials = "JD";
    in.userName = "jdoe";
    return in;
}

// Values in order: company name, the long and short texts of the chosen "you've been" entry, the
// long and short texts of the chosen "the caller" entry, then header and footer, as the
// expectations in the first test map them.
StoredTemplateTexts stored()
{
    return {"Acme Ltd", "You've been called", "called", "Please call back", "call back", "HEAD", "FOOT"};
}

TEST(MakeTemplateValues, ChosenAnswersTakeTheStoredLongAndShortTexts)
{
    CallInputs in = inputs();
    in.youveBeenIndex = 0;
    // With an index chosen, the shown text is ignored: the long and short values come from the
    // stored texts, not from "shown text".
    in.youveBeenText = "shown text";
    in.theCallerIndex = 2;
    const TemplateValues v = MakeTemplateValues(in, stored(), kNow, "a@b.test", "Office");
    EXPECT_EQ(v[K::RecipientAddress], "a@b.test");
    EXPECT_EQ(v[K::RecipientName], "Office");
    EXPECT_EQ(v[K::CompanyName], "Acme Ltd");
    EXPECT_EQ(v[K::CallerPhoneNr], "0301234");
    EXPECT_EQ(v[K::YouveBeenLong], "You've been called");
    EXPECT_EQ(v[K::YouveBeenShort], "called");
    EXPECT_EQ(v[K::TheCallerLong], "Please call back");
    EXPECT_EQ(v[K::TheCallerShort], "call back");
    EXPECT_EQ(v[K::Header], "HEAD");
    EXPECT_EQ(v[K::Footer], "FOOT");
    EXPECT_EQ(v[K::UserInitials], "JD");
    EXPECT_EQ(v[K::UserName], "jdoe");
    EXPECT_EQ(v[K::CurrentDate], FormatTemplateDate(kNow));
    EXPECT_EQ(v[K::CurrentTime], FormatTemplateTime(kNow));
    EXPECT_TRUE(v[K::CurrentTime].contains("30"));
}

TEST(MakeTemplateValues, TypedAnswerGivesLongAndShortAlike)
{
    CallInputs in = inputs();
    // No index is set here, so each typed text fills both its long and its short value.
    in.youveBeenText = "typed visit";
    in.theCallerText = "typed wish";
    const TemplateValues v = MakeTemplateValues(in, stored(), kNow, {}, {});
    EXPECT_EQ(v[K::YouveBeenLong], "typed visit");
    EXPECT_EQ(v[K::YouveBeenShort], "typed visit");
    EXPECT_EQ(v[K::TheCallerLong], "typed wish");
    EXPECT_EQ(v[K::TheCallerShort], "typed wish");
}

TEST(MakeTemplateValues, OnlyTheExactWordUnknownMeansNoNumber)
{
    CallInputs in = inputs();
    in.callerPhoneNr = "unknown";
    // The comparison is case-sensitive: "Unknown" is kept as a number.
    EXPECT_EQ(MakeTemplateValues(in, stored(), kNow, {}, {})[K::CallerPhoneNr], "");
    in.callerPhoneNr = "Unknown";
    EXPECT_EQ(MakeTemplateValues(in, stored(), kNow, {}, {})[K::CallerPhoneNr], "Unknown");
}

} // namespace
