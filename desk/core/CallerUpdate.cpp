// CallerUpdate: records a call's caller in `callers` without writing over what another desk stored meanwhile.
#include "desk/core/CallerUpdate.h"

#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "desk/core/CallerChangeQuestion.h"

#include <QStringList>

namespace {

const char *const kColumns[] = {"CallerComp", "CallerPerson", "CallerCity"};

QString &detail(CallerRow &row, int i) { return i == 0 ? row.company : i == 1 ? row.person : row.city; }
const QString &detail(const CallerRow &row, int i) { return i == 0 ? row.company : i == 1 ? row.person : row.city; }

// Questions after which the desk stops asking and keeps what is stored.
constexpr int kQuestionRounds = 3;
// Writes in all before it gives up (a row deleted and added again each time).
constexpr int kWriteRounds = 6;

} // namespace

CallerUpdate::CallerUpdate(db::Connection &connection, Ask ask, Tell tell)
    : m_connection(connection), m_ask(std::move(ask)), m_tell(std::move(tell)) {}

CallerUpdate::Plan CallerUpdate::Decide(const CallerInput &in, bool mayAsk) {
    m_connection.SelectDB(QStringLiteral("ardena_user"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select CallerComp, CallerPerson, CallerCity from `callers` where CallerNr=? limit 1"),
        m_connection, {in.callerNr});
    Plan plan;
    if (rs.Eof()) {
        plan.kind = Plan::Kind::Add;
        plan.written = in.typed;
        return plan;
    }
    for (int i = 0; i < 3; ++i)
        detail(plan.shown, i) = rs.Fields(QString::fromLatin1(kColumns[i])).Value();
    rs.Close();

    // Only what the operator typed over is offered; the rest shows as stored now.
    const CallerRow base = in.asRead.value_or(plan.shown);
    plan.written = plan.shown;
    for (int i = 0; i < 3; ++i) {
        if (detail(in.typed, i) != detail(base, i) && detail(in.typed, i) != detail(plan.shown, i)) {
            detail(plan.written, i) = detail(in.typed, i);
            plan.change[i] = true;
        }
    }
    const bool offered = plan.change[0] || plan.change[1] || plan.change[2];
    const CallerRow &s = plan.shown, &w = plan.written;
    if (offered && mayAsk
        && m_ask(CallerChangeQuestion(s.company, w.company, s.person, w.person, s.city, w.city))) {
        plan.kind = Plan::Kind::Change;
        return plan;
    }
    plan.kind = Plan::Kind::Count;
    plan.written = plan.shown;
    plan.change = {};
    return plan;
}

bool CallerUpdate::Apply(const CallerInput &in, const Plan &plan) {
    m_connection.SelectDB(QStringLiteral("ardena_user"));
    try {
        return write(in, plan);
    } catch (const db::Error &e) {
        // Sent, but no answer: outside a transaction it may have been done.
        if (e.LostConnection() && !e.NotSent())
            throw db::Error(db::OutcomeUnknown, e.description(), e.serverErrno());
        throw;
    }
}

bool CallerUpdate::write(const CallerInput &in, const Plan &plan) {
    if (plan.kind == Plan::Kind::Add) {
        // Another desk may have added the number since it was read.
        return m_connection.Execute(
                   QStringLiteral("insert into `callers` (CallerNr, CallerComp, CallerPerson, CallerCity, TimesOfCalls) "
                                  "select ?, ?, ?, ?, 1 from dual where not exists "
                                  "(select * from `callers` where CallerNr=?)"),
                   {in.callerNr, plan.written.company, plan.written.person, plan.written.city, in.callerNr})
            == 1;
    }
    QStringList sets;
    QStringList checks{QStringLiteral("CallerNr=?")};
    db::Params setParams, checkParams{in.callerNr};
    for (int i = 0; i < 3; ++i) {
        if (!plan.change[i])
            continue;
        const QString column = QString::fromLatin1(kColumns[i]);
        sets << column + QStringLiteral("=?");
        setParams.emplace_back(detail(plan.written, i));
        // Exactly as the question showed it: case and trailing blanks count.
        checks << QStringLiteral("binary ") + column + QStringLiteral("=binary convert(? using latin1)");
        checkParams.emplace_back(detail(plan.shown, i));
    }
    sets << QStringLiteral("TimesOfCalls=TimesOfCalls+1");
    db::Params params = setParams;
    params.insert(params.end(), checkParams.begin(), checkParams.end());
    return m_connection.Execute(QStringLiteral("update `callers` set ") + sets.join(QStringLiteral(", "))
                   + QStringLiteral(" where ") + checks.join(QStringLiteral(" and ")) + QStringLiteral(" limit 1"),
               params)
        == 1;
}

bool CallerUpdate::Record(const CallerInput &in, const Write &write) {
    for (int round = 0; round < kWriteRounds; ++round) {
        const Plan plan = Decide(in, round < kQuestionRounds);
        if (write(plan))
            return true;
        if (plan.kind != Plan::Kind::Change)
            continue; // the row came or went: decide on it as it is now
        m_tell(round + 1 < kQuestionRounds
                ? QStringLiteral("Another desk has changed this caller's details in the meantime.\r\n"
                                 "Please check them again.")
                : QStringLiteral("Another desk keeps changing this caller's details: your changes to them were "
                                 "not stored."));
    }
    m_tell(QStringLiteral("Another desk keeps changing this caller's details: this call was not counted for the "
                          "caller."));
    return false;
}
