// Tests of the bridge's command lines and log texts per call event.
#include "companions/caller/DeskCommand.h"

#include <gtest/gtest.h>

// Each row holds an event, the local and caller numbers, the call id, the expected desk words and
// the expected log text.
struct EventCase {
    const char *name;
    CallEvent event;
    const char *local, *current;
    qint32 id;
    QStringList arguments;
    const char *log;
};

class CallEventLines : public testing::TestWithParam<EventCase> {};

TEST_P(CallEventLines, ArgumentsAndLogText)
{
    const EventCase &c = GetParam();
    EXPECT_EQ(DeskArguments(c.event, c.local, c.current, c.id), c.arguments);
    EXPECT_EQ(CallLogText(c.event, "20", c.local, c.current, c.id), QString::fromUtf8(c.log));
    // The desk joins its words with single blanks: the command line as the desk reads it.
    const QString id = QString(c.current).isEmpty() ? " " + QString::number(c.id) : QString();
    EXPECT_EQ("ardena " + c.arguments.join(' '), QString("ardena ") + DeskSwitch(c.event) + " " + c.local + " " +
                                                     c.current + id);
}

// The rows cover each event, a missing caller number with a positive and a negative id, and ids of
// zero, negative and INT32_MIN next to a number, where no id word is added. The log puts a blank
// after "ID:" only for ids that are not negative, as in "(ID: 0)" against "(ID:-5)". Each row's
// name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Bridge, CallEventLines,
    testing::Values(EventCase{"offering", CallEvent::Offering, "555", "0301234", 17, {"/inc", "555", "0301234"},
                              " Offering Event on 20 for 555 from 0301234 (ID: 17)"},
                    EventCase{"connected", CallEvent::Connected, "555", "0301234", 17, {"/con", "555", "0301234"},
                              " Connected Event on 20 for 555 from 0301234 (ID: 17)"},
                    EventCase{"destroyed", CallEvent::Destroyed, "555", "0301234", 17, {"/end", "555", "0301234"},
                              " Destroyed Event on 20 for 555 from 0301234 (ID: 17)"},
                    // Without a number the call's id tells it from other such calls.
                    EventCase{"no_caller_number", CallEvent::Offering, "555", "", 3, {"/inc", "555", "", "3"},
                              " Offering Event on 20 for 555 from  (ID: 3)"},
                    EventCase{"no_caller_number_negative_id", CallEvent::Connected, "555", "", -7,
                              {"/con", "555", "", "-7"}, " Connected Event on 20 for 555 from  (ID:-7)"},
                    EventCase{"id_zero", CallEvent::Destroyed, "555", "1", 0, {"/end", "555", "1"},
                              " Destroyed Event on 20 for 555 from 1 (ID: 0)"},
                    EventCase{"id_negative", CallEvent::Connected, "555", "1", -5, {"/con", "555", "1"},
                              " Connected Event on 20 for 555 from 1 (ID:-5)"},
                    EventCase{"id_lowest", CallEvent::Connected, "555", "1", INT32_MIN, {"/con", "555", "1"},
                              " Connected Event on 20 for 555 from 1 (ID:-2147483648)"}),
    [](const auto &info) { return std::string(info.param.name); });
