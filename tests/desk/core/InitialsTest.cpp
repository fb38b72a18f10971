// Initials from user names of one or several words.
#include "desk/core/Initials.h"

#include <gtest/gtest.h>

TEST(Initials, FromUserNames)
{
    // The name of each row is streamed into the failure message, so a failing case can be
    // identified.
    struct Row {
        const char *name;
        const char *user;
        const char *initials;
    } rows[] = {
        {"one-word-three-letters", "Administrator", "Adm"},
        {"one-short-word", "jo", "jo"},
        {"four-words-all-letters", "Jan Erik van Dam", "JEvD"},
        {"two-words", "Maria Lopez", "ML"},
        {"double-blank-adds-nothing", "Maria  Lopez", "ML"},
        {"trailing-blank", "Maria ", "M"},
        {"empty", "", ""},
    };
    // As the rows show, one word gives its first three letters, or the whole word if it is
    // shorter. Several words give the first letter of each word. Repeated or trailing blanks add
    // nothing, and an empty name gives empty initials.
    for (const Row &row : rows)
        EXPECT_EQ(MakeInitials(QString::fromLatin1(row.user)), QString::fromLatin1(row.initials)) << row.name;
}
