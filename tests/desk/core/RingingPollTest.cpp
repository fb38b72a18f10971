// What a poll of the ringing window makes of the activecalls row.
#include "desk/core/RingingPoll.h"

#include <gtest/gtest.h>

TEST(RingingPoll, Decisions)
{
    const QString here = QStringLiteral("desk1");
    const ActiveCallRow ringing{QStringLiteral("1"), QStringLiteral("0"), {}, {}, {}};
    const ActiveCallRow takenHere{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("anna"), QStringLiteral("ann"), here};
    const ActiveCallRow takenThere{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("bob"), QStringLiteral("bob"),
                                   QStringLiteral("desk2")};
    struct Row {
        const char *name;
        std::optional<ActiveCallRow> row;
        QString computer;
        PollOutcome outcome;
    } rows[] = {
        {"still-ringing", ringing, here, PollOutcome::KeepRinging},
        {"answered-here", takenHere, here, PollOutcome::AnsweredHere},
        {"answered-elsewhere", takenThere, here, PollOutcome::AnsweredElsewhere},
        {"row-gone", std::nullopt, here, PollOutcome::RowGone},
        // A desk whose computer name could not be read still sees a gone row as gone.
        {"row-gone-empty-name", std::nullopt, QString(), PollOutcome::RowGone},
        {"answered-elsewhere-empty-name", takenThere, QString(), PollOutcome::AnsweredElsewhere},
    };
    for (const Row &row : rows)
        EXPECT_EQ(DecidePoll(row.row, row.computer), row.outcome) << row.name;
}
