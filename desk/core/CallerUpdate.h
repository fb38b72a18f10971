// CallerUpdate: records a call's caller in `callers` without writing over what another desk stored meanwhile.
#pragma once

#include "desk/core/CallState.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

// The caller of a call: the number, what the operator has in the boxes and
// what the window read for that number.
struct CallerInput {
    QString callerNr;
    CallerRow typed;
    // Empty when the window read nothing for this number: the row as stored
    // now stands in for it.
    std::optional<CallerRow> asRead;
};

// A detail counts as changed where the operator typed over what the window
// read, so a change another desk made meanwhile is never offered back. The
// question shows the row as stored now; no lock or transaction is held
// while it is on screen. The write checks that the details it changes still
// hold what the question showed, and the count is raised by the statement
// itself (TimesOfCalls+1): a desk that wrote meanwhile is never undone.
class CallerUpdate {
public:
    using Ask = std::function<bool(const QString &question)>; // Yes/No, true for Yes
    using Tell = std::function<void(const QString &text)>;    // a box with OK

    // What one write does.
    struct Plan {
        enum class Kind { Add, Count, Change } kind = Kind::Count;
        CallerRow shown;               // the row the question showed
        CallerRow written;             // the texts to store
        std::array<bool, 3> change{};  // company, person, city
    };
    // Carries out a plan (the send wraps it in its transaction with the
    // note); false when the row is no longer as the plan found it.
    using Write = std::function<bool(const Plan &plan)>;

    CallerUpdate(db::Connection &connection, Ask ask, Tell tell);

    // Reads the row and asks about the operator's own changes; mayAsk false
    // keeps the stored details without a question.
    Plan Decide(const CallerInput &in, bool mayAsk = true);
    // Writes the plan; false, with nothing written, when the row changed
    // since Decide read it. A write whose answer was lost throws
    // Error(OutcomeUnknown) with the lost connection's text and number.
    bool Apply(const CallerInput &in, const Plan &plan);
    // Decides and writes until a write finds the row as decided. After a
    // change that found the row changed, the operator is told and asked
    // again with the details now stored. False when other desks kept
    // changing the row and nothing was written (the operator is told).
    bool Record(const CallerInput &in, const Write &write);

private:
    bool write(const CallerInput &in, const Plan &plan);

    db::Connection &m_connection;
    Ask m_ask;
    Tell m_tell;
};
