// A connection whose owner runs its own work while a statement waits, and gives the wait up: the statement ends
// at once, the server's session is ended, and the connection logs on again for the next one.
#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "common/db/RowStream.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TimeBounds.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using test::TestDatabase;

namespace {

QString scalar(db::Connection &c, const QString &sql, const db::Params &params = {})
{
    db::Recordset rs;
    rs.Open(sql, c, params);
    return rs.Fields(rs.FieldNames().front()).Value();
}

// KILL statements the server has had.
qint64 kills(db::Connection &admin)
{
    return scalar(admin, QStringLiteral("select variable_value from information_schema.global_status "
                                        "where variable_name='COM_KILL'"))
        .toLongLong();
}

// Whether the session is told to end (a KILL comes, for the server may
// otherwise take seconds to see that nobody waits) and is no longer listed,
// asked until both hold.
bool sessionEnds(std::uint64_t id, qint64 killsBefore)
{
    db::Connection admin;
    TestDatabase::connectRoot(admin);
    QElapsedTimer took;
    took.start();
    while (took.elapsed() < test::kHangGuardMs) {
        if (kills(admin) > killsBefore
            && scalar(admin, QStringLiteral("select count(*) from information_schema.processlist where ID=?"), {id})
                   == QLatin1String("0"))
            return true;
        QThread::msleep(50);
    }
    return false;
}

class WhileWaitingDbTest : public testing::Test {
protected:
    void SetUp() override { TestDatabase::connectUser(conn, QStringLiteral("ardena_user")); }

    // Gives the wait up once it has run for giveUpAfterMs; counts its runs.
    void giveUpAfter(qint64 giveUpAfterMs)
    {
        clock.start();
        conn.SetWhileWaiting([this, giveUpAfterMs] {
            ++runs;
            return clock.elapsed() < giveUpAfterMs;
        });
    }

    db::Connection conn;
    QElapsedTimer clock;
    int runs = 0;
};

struct Case {
    const char *name;
    std::function<void(db::Connection &)> statement;
};

// Every kind of call gives its wait up the same way: a long query (one
// whose text is long too), a write, and a streamed query before its first row.
TEST_F(WhileWaitingDbTest, AGivenUpStatementEndsAtOnceAndItsSessionGoes)
{
    const Case cases[] = {
        {"query", [](db::Connection &c) { scalar(c, QStringLiteral("select sleep(60)")); }},
        {"long query with text outside ASCII", [](db::Connection &c) {
             scalar(c, QStringLiteral("select sleep(60), ?"), {QStringLiteral("Z\u00fcrich \u20ac\U0001F600 ").repeated(300)});
         }},
        {"write", [](db::Connection &c) { c.Execute(QStringLiteral("do sleep(60)")); }},
        {"stream", [](db::Connection &c) { db::RowStream rows(c, QStringLiteral("select sleep(60)")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t session = conn.ServerConnectionId();
        db::Connection admin;
        TestDatabase::connectRoot(admin);
        const qint64 killsBefore = kills(admin);
        giveUpAfter(300);
        try {
            c.statement(conn);
            ADD_FAILURE() << "the statement was not given up";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.number(), db::GivenUp) << e.description().toStdString();
        }
        EXPECT_TRUE(test::endedBeforeItsLimit(clock.elapsed(), db::Connection::DefaultStatementLimitMs));
        EXPECT_GE(runs, 2) << "the owner's work ran while it waited";
        EXPECT_TRUE(sessionEnds(session, killsBefore)) << "the server still runs the given-up statement";
        conn.SetWhileWaiting({});
        EXPECT_EQ(scalar(conn, QStringLiteral("select 7")), QLatin1String("7"));
        EXPECT_NE(conn.ServerConnectionId(), session);
    }
}

// What the owner runs meanwhile may use another connection, whose waits do
// not run the owner's work again.
TEST_F(WhileWaitingDbTest, AnotherConnectionsStatementMeanwhileRunsAsUsual)
{
    db::Connection other;
    TestDatabase::connectUser(other, QStringLiteral("ardena_user"));
    int nested = 0;
    bool inside = false;
    QString otherAnswer;
    clock.start();
    conn.SetWhileWaiting([&] {
        if (inside)
            ++nested;
        else if (otherAnswer.isEmpty()) {
            inside = true;
            otherAnswer = scalar(other, QStringLiteral("select sleep(0.3), 5 as n"));
            inside = false;
        }
        return true;
    });
    EXPECT_EQ(scalar(conn, QStringLiteral("select sleep(1), 3 as n")), QLatin1String("0"));
    EXPECT_EQ(otherAnswer, QLatin1String("0"));
    EXPECT_EQ(nested, 0);
}

// A stream given up between rows: the fetch that waits ends at once.
TEST_F(WhileWaitingDbTest, AStreamGivenUpBetweenRowsEndsAtOnce)
{
    // Rows larger than the server's send buffer leave it one by one.
    db::RowStream rows(conn, QStringLiteral("select seq, repeat('x', 40000), if(seq = 3, sleep(60), 0) "
                                            "from seq_1_to_5"));
    ASSERT_TRUE(rows.Next());
    giveUpAfter(300);
    try {
        while (rows.Next()) {
        }
        ADD_FAILURE() << "the fetch was not given up";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), db::GivenUp);
    }
    EXPECT_TRUE(test::endedBeforeItsLimit(clock.elapsed(), db::Connection::DefaultStatementLimitMs));
    EXPECT_FALSE(rows.Next());
}

} // namespace
