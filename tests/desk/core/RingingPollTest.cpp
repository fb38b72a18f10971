// What a poll of the ringing window makes of the activecalls rows of its MSN and caller number.
#include "desk/core/RingingPoll.h"

#include <gtest/gtest.h>

TEST(RingingPoll, Decisions)
{
    const QString here = QStringLiteral("desk1");
    const ActiveCallRow ringing{QStringLiteral("1"), QStringLiteral("0"), {}, {}, {}};
    const ActiveCallRow takenHere{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("anna"), QStringLiteral("ann"), here};
    const ActiveCallRow takenThere{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("bob"), QStringLiteral("bob"),
                                   QStringLiteral("desk2")};
    using Rows = std::vector<ActiveCallRow>;
    struct Row {
        const char *name;
        Rows now, atStart;
        QString computer;
        PollOutcome outcome;
        QString answeredBy;
    } rows[] = {
        {"still-ringing", {ringing}, {}, here, PollOutcome::KeepRinging, {}},
        {"answered-here", {takenHere}, {}, here, PollOutcome::AnsweredHere, here},
        {"answered-elsewhere", {takenThere}, {}, here, PollOutcome::AnsweredElsewhere, QStringLiteral("desk2")},
        {"row-gone", {}, {}, here, PollOutcome::RowGone, {}},
        // A desk whose computer name could not be read still sees a gone row as gone.
        {"row-gone-empty-name", {}, {}, QString(), PollOutcome::RowGone, {}},
        {"answered-elsewhere-empty-name", {takenThere}, {}, QString(), PollOutcome::AnsweredElsewhere,
         QStringLiteral("desk2")},
        // Answered rows of other calls (or left by a killed desk) neither end nor hide the ringing.
        {"ringing-behind-an-answered-row", {takenThere, ringing}, {takenThere}, here, PollOutcome::KeepRinging, {}},
        {"ringing-behind-a-row-of-this-computer", {takenHere, ringing}, {takenHere}, here, PollOutcome::KeepRinging, {}},
        {"leftover-row-is-no-answer", {takenHere}, {takenHere}, here, PollOutcome::RowGone, {}},
        {"leftover-row-elsewhere-is-no-answer", {takenThere}, {takenThere}, here, PollOutcome::RowGone, {}},
        {"answered-beside-a-leftover", {takenHere, takenThere}, {takenHere}, here, PollOutcome::AnsweredElsewhere,
         QStringLiteral("desk2")},
        // The same desk answering again: one row more of the same values.
        {"answered-again-by-the-same-desk", {takenThere, takenThere}, {takenThere}, here,
         PollOutcome::AnsweredElsewhere, QStringLiteral("desk2")},
        {"leftover-gone-and-row-gone", {}, {takenThere}, here, PollOutcome::RowGone, {}},
        {"two-new-answers-this-desk-first", {takenThere, takenHere}, {}, here, PollOutcome::AnsweredHere, here},
    };
    for (const Row &row : rows) {
        const PollDecision decision = DecidePoll(row.now, row.atStart, row.computer);
        EXPECT_EQ(decision.outcome, row.outcome) << row.name;
        EXPECT_EQ(decision.answered.computerName, row.answeredBy) << row.name;
    }
}
