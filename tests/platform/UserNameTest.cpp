// The account name of the process: one look-up, never the environment's word.
#include "platform/UserName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(UserName, AnAccountWithoutEntryHasNoNameWhateverUserSays)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can take a user id without an entry";
    EXPECT_EQ(AccountName(0), QStringLiteral("root"));
    EXPECT_EQ(GetUserName(), QStringLiteral("root"));
    constexpr uid_t kNoEntry = 54321;
    ASSERT_FALSE(AccountName(kNoEntry));
    // The user id changes for the whole process: in a child of its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("USER", "boss", 1);
        const bool ok = setresuid(kNoEntry, kNoEntry, kNoEntry) == 0 && GetUserName().isEmpty();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the name came from $USER";
}

// An entry larger than the first buffer is read with a larger one, never
// answered with an empty name.
TEST(UserName, AnEntryLargerThanTheFirstBufferIsReadWhole)
{
    const passwd *entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    const QString expected = QString::fromLocal8Bit(entry->pw_name);
    for (const std::size_t first : {std::size_t(1), std::size_t(8), std::size_t(0)})
        EXPECT_EQ(AccountName(geteuid(), first), expected) << "first buffer " << first;
}
