// Computer name from host names of every shape.
#include "platform/ComputerName.h"

#include <gtest/gtest.h>

#include <climits>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

// The telephony server's name (15 characters) and the desk's own (50, the
// width of its columns, so that long names sharing their start stay apart).
TEST(ComputerName, ShortensHostNames)
{
    struct Row {
        const char *name;
        const char *host;
        const char *shortName;
        const char *deskName;
    } rows[] = {
        {"plain", "desk1", "desk1", "desk1"},
        {"domain-cut", "desk1.office.example", "desk1", "desk1"},
        {"exactly-15", "abcdefghijklmno", "abcdefghijklmno", "abcdefghijklmno"},
        {"long-name-cut-not-emptied", "operator-desk-number-twelve", "operator-desk-n", "operator-desk-number-twelve"},
        {"long-first-label-of-fqdn", "operator-desk-number-twelve.lan", "operator-desk-n",
            "operator-desk-number-twelve"},
        {"desks-sharing-15", "callcenter-desk-02.office.example", "callcenter-desk", "callcenter-desk-02"},
        {"63-cut-to-50", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijk", "abcdefghijklmno",
            "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx"},
        {"trailing-dot", "desk2.", "desk2", "desk2"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(ShortComputerName(QString::fromLatin1(row.host)), QString::fromLatin1(row.shortName)) << row.name;
        EXPECT_EQ(DeskComputerName(QString::fromLatin1(row.host)), QString::fromLatin1(row.deskName)) << row.name;
    }
}

TEST(ComputerName, ThisMachineHasAName)
{
    const QString name = GetPlatformComputerName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_LE(name.size(), 15);
    EXPECT_FALSE(name.contains(QLatin1Char('.')));
    EXPECT_TRUE(GetPlatformDeskComputerName().startsWith(name));
}

// A host name of the longest length Linux allows is read whole, then cut;
// set in a UTS namespace of a thread of its own (unshare --uts).
TEST(ComputerName, TheLongestHostNameIsReadWhole)
{
    QString name, deskName;
    bool isolated = false;
    std::thread([&] {
        const std::string longest(HOST_NAME_MAX, 'h');
        isolated = unshare(CLONE_NEWUTS) == 0 && sethostname(longest.data(), longest.size()) == 0;
        name = GetPlatformComputerName();
        deskName = GetPlatformDeskComputerName();
    }).join();
    if (!isolated)
        GTEST_SKIP() << "no UTS namespace without root";
    EXPECT_EQ(name, QString(15, QLatin1Char('h')));
    EXPECT_EQ(deskName, QString(50, QLatin1Char('h')));
}
