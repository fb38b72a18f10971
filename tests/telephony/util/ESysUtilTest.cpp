// ESysUtil: SID texts, the case-insensitive search, language ids and the process account.
#include "telephony/util/ESysUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Copies the six authority bytes, most significant first, into the front of sid.authority and
// moves the sub-authorities in, so callers pass exactly six bytes.
ESid MakeSid(std::initializer_list<std::uint8_t> authority, std::vector<std::uint32_t> subs)
{
    ESid sid;
    std::copy(authority.begin(), authority.end(), sid.authority);
    sid.subAuthorities = std::move(subs);
    return sid;
}

TEST(ESysAccount, SidTextForms)
{
    char text[300];
    std::uint32_t length = sizeof text;
    // An authority that fits the low bytes is written in decimal, and each sub-authority follows
    // it after a dash.
    ASSERT_EQ(ESysAccount::GetSidText(MakeSid({0, 0, 0, 0, 0, 5}, {21, 1, 2, 3, 1001}), text, &length), 1);
    EXPECT_STREQ(text, "S-1-5-21-1-2-3-1001");
    EXPECT_EQ(length, sizeof text) << "the length is left as it was";

    // A nonzero byte among the top two switches the authority to 0x and twelve hex digits, all six
    // bytes in order.
    ASSERT_EQ(ESysAccount::GetSidText(MakeSid({0, 1, 0xab, 0, 0, 5}, {7}), text, &length), 1);
    EXPECT_STREQ(text, "S-1-0x0001ab000005-7");

    // With the top two bytes zero, the low four are read as one big-endian number, so 0x01000000
    // gives 16777216; an empty list adds no dash parts.
    ASSERT_EQ(ESysAccount::GetSidText(MakeSid({0, 0, 1, 0, 0, 0}, {}), text, &length), 1);
    EXPECT_STREQ(text, "S-1-16777216");
}

TEST(ESysAccount, SidTextTooSmall)
{
    char text[10] = "unchanged";
    std::uint32_t length = 10;
    errno = 0;
    // On failure the size to retry with comes back in length: 88 for five sub-authorities, well
    // above the 20 bytes the text itself takes.
    EXPECT_EQ(ESysAccount::GetSidText(MakeSid({0, 0, 0, 0, 0, 5}, {21, 1, 2, 3, 1001}), text, &length), 0);
    EXPECT_EQ(length, 88u);
    EXPECT_EQ(errno, ENOSPC);

    char big[200];
    length = 200;
    // Fifteen sub-authorities need 208 by the same measure, more than the 200 bytes offered, so
    // the call fails even though the 35-character text would fit.
    ESid fifteen = MakeSid({0, 0, 0, 0, 0, 5}, std::vector<std::uint32_t>(15, 1));
    EXPECT_EQ(ESysAccount::GetSidText(fifteen, big, &length), 0);
    EXPECT_EQ(length, 208u);
}

TEST(ESysAccount, SidFromTextRoundTrip)
{
    const auto sid = ESysAccount::SidFromText("S-1-5-21-1-2-3-1001");
    ASSERT_TRUE(sid);
    EXPECT_EQ(sid->authority[5], 5);
    EXPECT_EQ(sid->subAuthorities, (std::vector<std::uint32_t>{21, 1, 2, 3, 1001}));
    const auto hex = ESysAccount::SidFromText("S-1-0x0001ab000005-7");
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->authority[1], 1);
    EXPECT_EQ(hex->authority[2], 0xab);
    // GetSidText writes a SID with no sub-authorities, but parsing rejects text without one, and
    // it rejects empty text.
    EXPECT_FALSE(ESysAccount::SidFromText("S-1-5"));
    EXPECT_FALSE(ESysAccount::SidFromText(""));
}

TEST(ESysAccount, ProcessAccount)
{
    char name[200], domain[200], sid[200];
    std::uint32_t nl = 200, dl = 200, sl = 200;
    ASSERT_EQ(ESysAccount::GetUserNameDomainSid(name, &nl, domain, &dl, sid, &sl), 1);
    EXPECT_EQ(std::string(name), std::string(getpwuid(geteuid())->pw_name));
    EXPECT_EQ(std::string(domain), ESysUtil::GetComputerName());
    // The process account's SID is S-1-22-1 followed by the effective uid, and
    // GetAccountFromSidText maps it back to the same name.
    EXPECT_EQ(std::string(sid), "S-1-22-1-" + std::to_string(geteuid()));

    char back[200], backDomain[200];
    ASSERT_EQ(ESysAccount::GetAccountFromSidText(sid, back, backDomain), 1);
    EXPECT_STREQ(back, name);
    // A SID outside that prefix names no local account, so the lookup returns 0.
    EXPECT_EQ(ESysAccount::GetAccountFromSidText("S-1-5-21-1-2", back, backDomain), 0);

    // Too small a name buffer fails and leaves every text empty.
    std::uint32_t tiny = 1;
    nl = 200;
    EXPECT_EQ(ESysAccount::GetUserNameDomainSid(name, &tiny, domain, &dl, sid, &sl), 0);
    EXPECT_STREQ(domain, "");
    EXPECT_STREQ(sid, "");
}

TEST(ESysUtil, StrStrNoCase)
{
    const char *text = "<CTICMD><ReQuEsT>x</request></CTICMD>";
    // The match starts after <CTICMD> (8 characters), <ReQuEsT> (9) and x (1), at offset 18.
    EXPECT_EQ(ESysUtil::StrStrNoCase(text, "</REQUEST>"), text + 18);
    EXPECT_EQ(ESysUtil::StrStrNoCase(text, "<request>"), text + 8);
    // An empty needle matches at the start of the haystack, and a needle longer than the haystack
    // never matches.
    EXPECT_EQ(ESysUtil::StrStrNoCase(text, ""), text);
    EXPECT_EQ(ESysUtil::StrStrNoCase("abc", "abcd"), nullptr);
    EXPECT_EQ(ESysUtil::StrStrNoCase("\xE4", "\xC4"), nullptr) << "only ASCII letters fold";
    // The third argument is where the search starts: from 1 the match at 0 is skipped and ABC is
    // found at 3; no match gives -1.
    EXPECT_EQ(ESysUtil::FindNoCase("abcABC", "abc", 1), 3);
    EXPECT_EQ(ESysUtil::FindNoCase("abc", "x", 0), -1);
}

TEST(ESysUtil, UiLanguageFromLocale)
{
    struct Row {
        const char *lang;
        int id;
    } rows[] = {{"de_DE.UTF-8", 7}, {"es_ES", 10}, {"en_US.UTF-8", 9}, {"C", 9},
                {"pt_BR", 22}, {"nb_NO", 20}, {"xx_XX", 0}};
    // Clearing all four variables leaves LANG as the only source for the rows, so the test's own
    // environment cannot outrank it.
    const char *saved[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char *v : saved)
        unsetenv(v);
    for (const Row &row : rows) {
        // C maps to the same id as en_US, and an unknown language gives 0.
        setenv("LANG", row.lang, 1);
        EXPECT_EQ(ESysUtil().GetUILanguage(), row.id) << row.lang;
    }
    // LANG still holds xx_XX from the last row, which gives 0, so the answer for fr shows that
    // LANGUAGE outranks LANG.
    setenv("LANGUAGE", "fr:de", 1);
    EXPECT_EQ(ESysUtil().GetUILanguage(), 12) << "the first of LANGUAGE wins";
    unsetenv("LANGUAGE");
}

TEST(ESysUtil, LinuxAnswers)
{
    ESysUtil util;
    // GetWow64KeyFlag32 answers 0 and IsTerminalServer false here; GetClientComputerName returns
    // -1 and still empties the buffer.
    EXPECT_EQ(ESysUtil::GetWow64KeyFlag32(), 0u);
    EXPECT_FALSE(util.IsTerminalServer());
    char client[200] = "x";
    EXPECT_EQ(util.GetClientComputerName(client, sizeof client), -1);
    EXPECT_STREQ(client, "");
    const std::string name = ESysUtil::GetComputerName();
    // The computer name is non-empty, at most 15 characters long and holds no dot.
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 15u);
    EXPECT_EQ(name.find('.'), std::string::npos);
    std::string dir = "C:\\x";
    // AddBackslash appends only when the text does not already end in a backslash, so the second
    // call changes nothing.
    ESysUtil::AddBackslash(dir);
    ESysUtil::AddBackslash(dir);
    EXPECT_EQ(dir, "C:\\x\\");
}

} // namespace
