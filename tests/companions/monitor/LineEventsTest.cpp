// Call events on the grid, the blink colours, what a click does and the normalised number.
#include "companions/monitor/LineEvents.h"
#include "companions/monitor/LineNumber.h"

#include <gtest/gtest.h>

using namespace monitor;

namespace {

MonitorState grid(std::initializer_list<const char *> numbers)
{
    MonitorState s;
    int i = 1;
    for (const char *n : numbers)
        s.lineNumbers[i++] = QString::fromLatin1(n);
    s.lineCount = i - 1;
    return s;
}

// One table row: the event and the outbound flag sent with it, then the state, blink, colour and
// text the change must carry.
struct EventCase {
    const char *name;
    CallEvent event;
    long outBound;
    int state;
    bool blink;
    std::optional<QColor> colour;
    const char *text;
};

class CallEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(CallEvents, SetStateTimerColourAndText)
{
    const EventCase &c = GetParam();
    MonitorState s = grid({"20", "21"});
    s.lineState[2] = Connected; // every event sets its state, whatever was before
    // The event names line "21", which is index 2. The caller 555 and the called number 0301234
    // form the text, joined by an arrow.
    const auto change = ApplyCallEvent(s, c.event, {"21", "555", "0301234", c.outBound});
    ASSERT_TRUE(change);
    EXPECT_EQ(change->index, 2);
    EXPECT_EQ(s.lineState[2], c.state);
    EXPECT_EQ(change->blink, c.blink);
    EXPECT_EQ(change->colour, c.colour);
    EXPECT_EQ(change->text, QString::fromLatin1(c.text));
}

// Dialing always shows ">" whatever outBound is. Offering and connected show ">" for any non-zero
// outBound (1 and 7 here) and "<" for 0. Offering blinks with no colour, and destroyed sets the
// line idle, green and empty.
INSTANTIATE_TEST_SUITE_P(
    Table, CallEvents,
    ::testing::Values(EventCase{"dialing_ignores_outbound", CallEvent::Dialing, 0, Dialing, false, Yellow, "555 > 0301234"},
                      EventCase{"offering_incoming", CallEvent::Offering, 0, Offering, true, std::nullopt, "555 < 0301234"},
                      EventCase{"offering_outbound", CallEvent::Offering, 1, Offering, true, std::nullopt, "555 > 0301234"},
                      EventCase{"connected_incoming", CallEvent::Connected, 0, Connected, false, Red, "555 < 0301234"},
                      EventCase{"connected_outbound", CallEvent::Connected, 7, Connected, false, Red, "555 > 0301234"},
                      EventCase{"destroyed", CallEvent::Destroyed, 0, Idle, false, Green, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CallEventsMatch, UnknownLineChangesNothingAndOnlyFirstOfTwoEqualNumbers)
{
    MonitorState s = grid({"20", "021", "20"});
    // Matching compares exact text, so "21" misses "021". Both misses return no change.
    EXPECT_FALSE(ApplyCallEvent(s, CallEvent::Offering, {"21", "", "", 0})); // exact text: 021 is not 21
    EXPECT_FALSE(ApplyCallEvent(s, CallEvent::Offering, {"99", "", "", 0}));
    const auto change = ApplyCallEvent(s, CallEvent::Offering, {"20", "", "", 0});
    ASSERT_TRUE(change);
    EXPECT_EQ(change->index, 1);
    EXPECT_EQ(s.lineState[3], Idle);
}

TEST(Blink, GreenTurnsRedAnythingElseGreen)
{
    // Only green turns red; red, yellow and any other colour turn green.
    EXPECT_EQ(BlinkColour(Green), Red);
    EXPECT_EQ(BlinkColour(Red), Green);
    EXPECT_EQ(BlinkColour(Yellow), Green); // offering after dialing starts from yellow
}

TEST(Click, ActsOnlyFromAnOwnLineOnOtherIdleOrRingingLines)
{
    // Clicks act from the line whose number equals localLine. None is set yet, so a click does
    // nothing.
    MonitorState s = grid({"0201", "23", "30", "31"});
    EXPECT_EQ(ActionFor(s, 1).kind, ClickAction::Nothing); // no own line found
    s.localLine = QStringLiteral("23");
    EXPECT_EQ(ActionFor(s, 2).kind, ClickAction::Nothing); // the own line
    const ClickAction call = ActionFor(s, 1);
    EXPECT_EQ(call.kind, ClickAction::Call);
    EXPECT_EQ(call.line, "23");
    EXPECT_EQ(call.number, "201");
    s.lineState[1] = Offering;
    const ClickAction pickUp = ActionFor(s, 1);
    EXPECT_EQ(pickUp.kind, ClickAction::PickUp);
    // On a ringing line the roles swap. The action's line is the ringing line's raw text, and its
    // number is the own line.
    EXPECT_EQ(pickUp.line, "0201"); // the ringing line by its own number text
    EXPECT_EQ(pickUp.number, "23");
    s.lineState[3] = Dialing;
    s.lineState[4] = Connected;
    // Lines that are dialing or connected give no action.
    EXPECT_EQ(ActionFor(s, 3).kind, ClickAction::Nothing);
    EXPECT_EQ(ActionFor(s, 4).kind, ClickAction::Nothing);
}

TEST(NormalisedNumber, DropsLeadingZerosAndBlanks)
{
    EXPECT_EQ(NormalisedNumber("0201"), "201");
    EXPECT_EQ(NormalisedNumber(" 23"), "23");
    // A lone zero stays "0", and text that is not a number is returned unchanged.
    EXPECT_EQ(NormalisedNumber("0"), "0");
    EXPECT_EQ(NormalisedNumber("**12"), "**12"); // no number: kept as it is
}

} // namespace
