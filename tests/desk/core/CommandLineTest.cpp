// Command line split and dispatch: one table of command lines and what the desk does with them.
#include "desk/core/ActiveCalls.h"
#include "desk/core/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, JoinThenSplitKeepsEmptyWords)
{
    // `JoinArguments` puts one blank between words, so an empty last word leaves a trailing blank.
    const QStringList argv{QStringLiteral("/inc"), QStringLiteral("4711"), QString()};
    EXPECT_EQ(JoinArguments(argv), QStringLiteral("/inc 4711 "));
    // `SplitCommandLine` splits at every single blank. A double blank therefore yields an empty
    // word, and a leading blank an empty first word.
    EXPECT_EQ(SplitCommandLine(QStringLiteral("/inc  4711")),
              (QStringList{QStringLiteral("/inc"), QString(), QStringLiteral("4711")}));
    EXPECT_EQ(SplitCommandLine(QStringLiteral(" /con")), (QStringList{QString(), QStringLiteral("/con")}));
}

TEST(CommandLine, SetupOnlyAsTheWholeLine)
{
    // Only the whole line "/setup" counts, in any letter case. Any further word or a trailing
    // blank makes it something else.
    EXPECT_TRUE(IsSetupCommandLine(QStringLiteral("/setup")));
    EXPECT_TRUE(IsSetupCommandLine(QStringLiteral("/SetUp")));
    EXPECT_FALSE(IsSetupCommandLine(QStringLiteral("/setup x")));
    EXPECT_FALSE(IsSetupCommandLine(QStringLiteral("/setup ")));
    EXPECT_FALSE(IsSetupCommandLine(QString()));
}

TEST(CommandLine, Dispatch)
{
    // `param1` is the word after the switch (the MSN) and `param2` the word after that (the caller
    // number). The rows trace split lines with empty words, for example "/inc  4711" becomes
    // ["/inc", "", "4711"]. An empty MSN is a parameter error for /inc but ends /con silently.
    // "/setup x" is an ordinary manual start. A leading blank leaves an empty first word, so no
    // switch matches and "/inc" becomes `param1`.
    struct Row {
        const char *name;
        const char *line;
        StartPath path;
        const char *param1;
        const char *param2;
    } rows[] = {
        {"empty-is-manual", "", StartPath::Manual, "", ""},
        {"inc", "/inc 4711 0301234", StartPath::Incoming, "4711", "0301234"},
        {"inc-capitals", "/INC 4711 0301234", StartPath::Incoming, "4711", "0301234"},
        {"inc-no-caller-trailing-blank", "/inc 4711 ", StartPath::Incoming, "4711", ""},
        {"inc-two-blanks-empty-msn", "/inc  4711", StartPath::ParameterError, "", "4711"},
        {"inc-alone", "/inc", StartPath::ParameterError, "", ""},
        {"con", "/con 4711 0301234", StartPath::Connected, "4711", "0301234"},
        {"con-empty-msn-silent", "/con  0301234", StartPath::EndSilently, "", "0301234"},
        {"forcecon-msn-only", "/forcecon 4711", StartPath::ForcedConnect, "4711", ""},
        {"forcecon-mixed-case", "/ForceCon 4711", StartPath::ForcedConnect, "4711", ""},
        {"forcecon-empty", "/forcecon", StartPath::EndSilently, "", ""},
        {"end", "/end 4711 0301234", StartPath::CallEnded, "4711", "0301234"},
        {"end-without-msn", "/end", StartPath::CallEnded, "", ""},
        {"setup-with-word-is-manual", "/setup x", StartPath::Manual, "x", ""},
        {"further-words-ignored", "/inc 4711 0301 extra words", StartPath::Incoming, "4711", "0301"},
        {"unknown-switch", "/bogus x", StartPath::ParameterError, "x", ""},
        {"leading-blank", " /inc 4711", StartPath::ParameterError, "/inc", "4711"},
        {"msn-without-switch", "4711", StartPath::ParameterError, "", ""},
        // The MSN and the caller number are cut to their columns: every statement then uses the same text.
        {"inc-long-number-cut", "/inc 4711 1234567890123456789012345678901234567890", StartPath::Incoming, "4711",
            "123456789012345678901234567890"},
        {"end-long-number-cut", "/end 4711 1234567890123456789012345678901234567890", StartPath::CallEnded, "4711",
            "123456789012345678901234567890"},
        {"inc-long-msn-cut", "/inc 1234567890123456789012345678901234567890 0301", StartPath::Incoming,
            "123456789012345678901234567890", "0301"},
        {"end-long-msn-cut", "/end 1234567890123456789012345678901234567890 0301", StartPath::CallEnded,
            "123456789012345678901234567890", "0301"},
    };
    for (const Row &row : rows) {
        // Each row is decided on its own, and its name labels any failure.
        const StartDecision d = DecideStart(QString::fromLatin1(row.line));
        EXPECT_EQ(d.path, row.path) << row.name;
        EXPECT_EQ(d.param1, QString::fromLatin1(row.param1)) << row.name;
        EXPECT_EQ(d.param2, QString::fromLatin1(row.param2)) << row.name;
    }
}

// The row a call rings on: the caller number, or for a withheld one the id
// the bridge gave as word 3 (so that two such calls at once are two rows).
TEST(CommandLine, ActiveCallNumber)
{
    // Each row maps a line to the number its active call is listed under. An empty `param2` takes
    // word 4 as the call id, so "/inc 4711  17" gives "withheld ID 17".
    struct Row {
        const char *name;
        const char *line;
        const char *number;
    } rows[] = {
        {"withheld-with-id", "/inc 4711  17", "withheld ID 17"},
        {"withheld-negative-id", "/con 4711  -5", "withheld ID -5"},
        {"withheld-lowest-id", "/end 4711  -2147483648", "withheld ID -2147483648"},
        {"number-keeps-its-row", "/inc 4711 0301 17", "0301"},
        {"withheld-without-id", "/inc 4711 ", ""},
        {"id-not-a-number", "/inc 4711  x17", ""},
        {"id-past-32-bits", "/inc 4711  4294967296", ""},
        {"forcecon-msn-only", "/forcecon 4711", ""},
    };
    for (const Row &row : rows) {
        const StartDecision d = DecideStart(QString::fromLatin1(row.line));
        // The id has to parse as a signed 32-bit integer. -2147483648 passes, while "x17" and
        // 4294967296 give an empty number. When a caller number is present, the id is ignored.
        EXPECT_EQ(ActiveCallNumber(d.param2, d.callId), QString::fromLatin1(row.number)) << row.name;
    }
}
