// A server whose answers trickle in a byte at a time: every statement, logon and streamed row ends within its
// limit, counted from sending to the last byte, not from the last byte received.
#include "common/db/ServerWait.h"

#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "common/db/RowStream.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TimeBounds.h"
#include "tests/support/TrickleProxy.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

using test::TestDatabase;

namespace {

// A byte every 3 s: each wait is shorter than any limit, the answer never ends.
constexpr int kByteMs = 3000;

class ServerWaitDbTest : public testing::Test {
protected:
    void SetUp() override
    {
        proxy.PassFreely();
        conn.Open(proxy.host(), QStringLiteral("ardena_user"), TestDatabase::userPassword(),
                  QStringLiteral("ardena_user"));
    }

    // Runs work, which must fail as a lost connection; its time in ms.
    static qint64 failingTime(const std::function<void()> &work)
    {
        QElapsedTimer took;
        took.start();
        try {
            work();
            ADD_FAILURE() << "the slow server's answer was taken";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.LostConnection()) << e.description().toStdString();
        }
        return took.elapsed();
    }

    test::TrickleProxy proxy{qEnvironmentVariable("ARDENA_TEST_NET") + QStringLiteral(".40"), TestDatabase::host()};
    db::Connection conn;
};

TEST_F(ServerWaitDbTest, AStatementEndsWithinItsLimitPlusOneLogon)
{
    struct Case {
        const char *name;
        int limitMs;
        std::function<void(db::Connection &)> statement;
    } cases[] = {
        {"desk read", db::Connection::DefaultStatementLimitMs,
         [](db::Connection &c) {
             db::Recordset rs;
             rs.Open(QStringLiteral("select repeat('x', 200) as v"), c);
         }},
        {"desk write", db::Connection::DefaultStatementLimitMs,
         [](db::Connection &c) { c.Execute(QStringLiteral("update `activecalls` set inc=inc where MSN='none'")); }},
        {"database change", db::Connection::DefaultStatementLimitMs,
         [](db::Connection &c) { c.SelectDB(QStringLiteral("ardena_client")); }},
        {"longer limit", 12000,
         [](db::Connection &c) {
             db::ScopedStatementLimit longer(c, 12000);
             db::Recordset rs;
             rs.Open(QStringLiteral("select repeat('x', 200) as v"), c);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        proxy.Trickle(kByteMs);
        const qint64 took = failingTime([&] { c.statement(conn); });
        RecordProperty(c.name, int(took));
        EXPECT_TRUE(test::endedByItsLimit(took, c.limitMs, c.limitMs + db::Connection::LogonLimitMs));
    }
}

TEST_F(ServerWaitDbTest, ALogonEndsWithinItsLimit)
{
    proxy.Trickle(kByteMs);
    db::Connection fresh;
    const qint64 took = failingTime([&] {
        fresh.Open(proxy.host(), QStringLiteral("ardena_user"), TestDatabase::userPassword());
    });
    EXPECT_TRUE(test::endedByItsLimit(took, db::Connection::LogonLimitMs));
}

// A long stream is never cut for its length, but a row that trickles in
// ends it within the limit.
TEST_F(ServerWaitDbTest, AStreamedRowEndsWithinTheLimit)
{
    db::RowStream rows(conn, QStringLiteral("select seq, repeat('r', 100) from seq_1_to_200000"));
    ASSERT_TRUE(rows.Next());
    proxy.Trickle(kByteMs);
    const qint64 took = failingTime([&] {
        while (rows.Next()) {
        }
    });
    EXPECT_TRUE(test::endedByItsLimit(took, db::Connection::DefaultStatementLimitMs));
}

} // namespace
