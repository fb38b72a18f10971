// db::Connection against a private server that the test stops, starts and cuts: logging on again, and never twice.
#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "tests/support/PrivateMariaDb.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TimeBounds.h"
#include "tests/support/TrickleProxy.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using test::TestDatabase;

namespace {

class ConnectionRestartTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new test::PrivateMariaDb(20);
        server->StartFresh();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        server->Start(); // a test that failed halfway may have left it stopped
        root().Execute("delete from ardena_user.activecalls");
        conn.Open(server->host(), "ardena_user", TestDatabase::userPassword(), "ardena_master");
        conn.SelectDB("ardena_user");
    }

    static db::Connection &root() {
        static db::Connection c;
        if (!c.IsOpen())
            c.Open(server->host(), "root", TestDatabase::rootPassword());
        return c;
    }
    static QString rows(const QString &msn) {
        db::Recordset rs;
        rs.Open("select count(*) as n from ardena_user.activecalls where MSN=?", root(), {msn});
        return rs.Fields("n").Value();
    }
    QString read(const QString &sql) {
        db::Recordset rs;
        rs.Open(sql, conn);
        return rs.Fields("v").Value();
    }

    static test::PrivateMariaDb *server;
    db::Connection conn;
};

test::PrivateMariaDb *ConnectionRestartTest::server = nullptr;

TEST_F(ConnectionRestartTest, AfterARestartReadsAndWritesGoOnWithTheSameLogonAndDatabase) {
    server->Restart();
    EXPECT_EQ(read("select concat(current_user(), ' ', database()) as v"), "ardena_user@% ardena_user");

    server->Restart();
    conn.Execute("insert into `activecalls` (MSN, inc) values (?, 1)", {"restart-exec"});
    EXPECT_EQ(rows("restart-exec"), "1");

    server->Restart();
    db::Recordset add;
    add.OpenForAddNew("msg_content", conn); // a read: it logs on again
    server->Restart();
    add.AddNew();
    add.Fields("MSN").SetValue("restart-add");
    add.Update();
    EXPECT_GT(add.InsertId(), 0u);
    EXPECT_EQ(add.Fields("MSN").Value(), "restart-add");
    EXPECT_EQ(read("select count(*) as v from `msg_content` where MSN='restart-add'"), "1");
}

// A write the server may have carried out before the connection broke is
// reported, not sent again; the next statement logs on again.
TEST_F(ConnectionRestartTest, AWriteCutOffOnItsWayIsNotSentTwice) {
    db::Recordset id;
    id.Open("select connection_id() as v", conn);
    const QString victim = id.Fields("v").Value();
    std::thread killer([&] {
        db::Connection c;
        c.Open(server->host(), "root", TestDatabase::rootPassword());
        QDeadlineTimer deadline(60000);
        for (;;) {
            db::Recordset rs;
            rs.Open("select count(*) as n from information_schema.PROCESSLIST where ID=? and INFO like 'insert%'", c,
                    {victim});
            if (rs.Fields("n").Value() == "1" || deadline.hasExpired())
                break;
            QThread::msleep(20);
        }
        c.Execute("kill connection " + victim);
    });
    try {
        conn.Execute("insert into `activecalls` (MSN, inc) select ?, sleep(5)", {"cut-off"});
        ADD_FAILURE() << "the write went through";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.serverErrno() == 2013 || e.serverErrno() == 2006) << e.description().toStdString();
    }
    killer.join();
    EXPECT_EQ(read("select count(*) as v from `activecalls` where MSN='cut-off'"), "0");
    conn.Execute("insert into `activecalls` (MSN, inc) values (?, 1)", {"after-cut"});
    EXPECT_EQ(rows("after-cut"), "1");
}

// While the server is down each statement tries once and fails at once;
// once it is back the next statement works.
TEST_F(ConnectionRestartTest, AServerThatIsDownFailsEachStatementUntilItIsBack) {
    server->Stop();
    for (int i = 0; i < 2; ++i) {
        try {
            conn.Execute("insert into `activecalls` (MSN, inc) values (?, 1)", {"while-down"});
            ADD_FAILURE() << "written while the server was down";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.number(), db::ConnectFailed);
            EXPECT_EQ(e.serverErrno(), 2003u) << e.description().toStdString();
        }
    }
    EXPECT_THROW(read("select 1 as v"), db::Error);
    server->Start();
    EXPECT_EQ(read("select database() as v"), "ardena_user");
    EXPECT_EQ(rows("while-down"), "0");
}

// A database chosen by a statement ("use"), as a write or as a read, is the
// one a new logon selects again.
TEST_F(ConnectionRestartTest, ADatabaseChosenByAStatementIsSelectedAgainAfterARestart) {
    conn.Execute("use ardena_client");
    server->Restart();
    EXPECT_EQ(read("select database() as v"), "ardena_client");

    db::Recordset use;
    use.Open("use ardena_master", conn);
    server->Restart();
    conn.Execute("insert into ardena_user.activecalls (MSN, inc) values (?, 1)", {"after-use"});
    EXPECT_EQ(read("select database() as v"), "ardena_master");
}

// A server that stops answering (connections stay open, nothing answers)
// ends each statement and logon within its limit, as a lost connection,
// and nothing is sent twice once it answers again.
TEST_F(ConnectionRestartTest, AFrozenServerEndsEveryStatementWithinItsLimit) {
    using db::Connection;
    server->Pause();
    QElapsedTimer took;
    took.start();
    try {
        read("select 1 as v");
        ADD_FAILURE() << "read from a frozen server";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.LostConnection()) << e.description().toStdString();
    }
    EXPECT_TRUE(test::endedByItsLimit(took.elapsed(), Connection::DefaultStatementLimitMs,
                                      Connection::DefaultStatementLimitMs + Connection::LogonLimitMs));

    took.restart();
    try {
        conn.Execute("insert into `activecalls` (MSN, inc) values (?, 1)", {"frozen"});
        ADD_FAILURE() << "written to a frozen server";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.LostConnection()) << e.description().toStdString();
        EXPECT_TRUE(e.NotSent());
    }
    EXPECT_TRUE(test::endedByItsLimit(took.elapsed(), Connection::LogonLimitMs));

    db::Connection fresh;
    took.restart();
    EXPECT_THROW(fresh.Open(server->host(), "ardena_user", TestDatabase::userPassword()), db::Error);
    EXPECT_TRUE(test::endedByItsLimit(took.elapsed(), Connection::LogonLimitMs));

    server->Resume();
    EXPECT_EQ(read("select database() as v"), "ardena_user");
    EXPECT_EQ(rows("frozen"), "0");
}

// A transaction does not survive a new logon: its next statement fails
// instead of going on in a new one with the first half lost.
TEST_F(ConnectionRestartTest, ATransactionCutByARestartIsNotContinued) {
    conn.Execute("start transaction");
    conn.Execute("insert into `activecalls` (MSN, inc) values (?, 1)", {"in-transaction"});
    server->Restart();
    EXPECT_THROW(conn.Execute("insert into `activecalls` (MSN, inc) values (?, 1)", {"in-transaction"}), db::Error);
    EXPECT_EQ(read("select count(*) as v from `activecalls` where MSN='in-transaction'"), "0");
}

// A statement given up while the server could not be reached is ended on
// the server once it can be; a server restarted meanwhile has given its
// session's number to another logon, which goes on.
TEST_F(ConnectionRestartTest, AGivenUpStatementNeverEndsAnotherSessionAfterARestart) {
    // The desk reaches the server through a link that the test cuts and
    // lays again: while it is cut nobody gets through.
    const QString linkHost = qEnvironmentVariable("ARDENA_TEST_NET") + ".43";
    auto link = std::make_unique<test::TrickleProxy>(linkHost, server->host());
    db::Connection desk;
    desk.Open(linkHost, "ardena_user", TestDatabase::userPassword(), "ardena_user");
    const std::uint64_t victim = desk.ServerConnectionId();
    desk.SetWhileWaiting([&link] {
        link.reset();
        return false;
    });
    try {
        desk.Execute("do sleep(60)");
        ADD_FAILURE() << "the statement was not given up";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), db::GivenUp) << e.description().toStdString();
    }
    server->Restart();

    // Logons of the same account until one has the old session's number.
    db::Connection stranger;
    for (int i = 0; i < 1000 && stranger.ServerConnectionId() != victim; ++i)
        stranger.Open(server->host(), "ardena_user", TestDatabase::userPassword(), "ardena_user");
    ASSERT_EQ(stranger.ServerConnectionId(), victim);
    const auto count = [](const QString &sql, const db::Params &params = {}) {
        db::Recordset rs;
        rs.Open(sql, root(), params);
        return rs.Fields("n").Value().toLongLong();
    };
    const QString logons("select variable_value as n from information_schema.global_status "
                         "where variable_name='CONNECTIONS'");
    const qint64 before = count(logons);
    link = std::make_unique<test::TrickleProxy>(linkHost, server->host());
    // The end of the old session comes through the link: wait until it has
    // logged on and gone again.
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()
           && (count(logons) == before
               || count("select count(*) as n from information_schema.processlist where User='ardena_user' "
                        "and ID<>?", {victim}) > 0))
        QThread::msleep(20);
    ASSERT_FALSE(deadline.hasExpired()) << "the old session's end never came";
    EXPECT_EQ(count("select count(*) as n from information_schema.processlist where ID=?", {victim}), 1)
        << "another logon's session was ended";
    db::Recordset rs;
    EXPECT_NO_THROW(rs.Open("select 1 as n", stranger));
}

// A logon to a server that has stopped answering is given up as a
// statement is: at once, and the next logon works once the server answers.
TEST_F(ConnectionRestartTest, ALogonGivenUpWhileTheServerIsFrozenEndsAtOnce) {
    db::Connection c;
    QElapsedTimer clock;
    c.SetWhileWaiting([&clock] { return clock.elapsed() < 300; });
    server->Pause();
    clock.start();
    try {
        c.Open(server->host(), "ardena_user", TestDatabase::userPassword(), "ardena_user");
        ADD_FAILURE() << "logged on to a frozen server";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), db::GivenUp) << e.description().toStdString();
    }
    EXPECT_TRUE(test::endedBeforeItsLimit(clock.elapsed(), db::Connection::LogonLimitMs));
    EXPECT_FALSE(c.IsOpen());
    server->Resume();
    c.SetWhileWaiting({});
    c.Open(server->host(), "ardena_user", TestDatabase::userPassword(), "ardena_user");
    db::Recordset rs;
    rs.Open("select database() as v", c);
    EXPECT_EQ(rs.Fields("v").Value(), "ardena_user");
}

// The time the owner's work takes while a logon waits (a question the
// operator answers) is not the server's: a server that answered meanwhile
// finishes the logon, however long the question stayed open.
TEST_F(ConnectionRestartTest, TheOwnersWorkWhileALogonWaitsDoesNotCountAgainstItsLimit) {
    db::Connection c;
    bool asked = false;
    c.SetWhileWaiting([&] {
        if (!asked) {
            asked = true;
            server->Resume();
            QThread::msleep(db::Connection::LogonLimitMs + 1000);
        }
        return true;
    });
    server->Pause();
    try {
        c.Open(server->host(), "ardena_user", TestDatabase::userPassword(), "ardena_user");
    } catch (const db::Error &e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    EXPECT_TRUE(asked);
    EXPECT_TRUE(c.IsOpen());
}

// A session whose answer was lost to a restart: its number may now be
// another logon's, which ending the old session must spare, or the asking
// logon's own, which goes on.
TEST_F(ConnectionRestartTest, EndingASessionLostToARestartSparesTheLogonWithItsNumber) {
    for (const bool asking : {false, true}) {
        SCOPED_TRACE(asking ? "the asking logon has its number" : "another logon has its number");
        db::Connection old;
        old.Open(server->host(), "ardena_user", TestDatabase::userPassword(), "ardena_user");
        const std::uint64_t lost = old.ServerConnectionId();
        const long long started = old.SessionStartedMs();
        // A session of some age: the server tells its start in whole seconds.
        QThread::msleep(2500);
        server->Restart();
        db::Connection holder;
        for (int i = 0; i < 1000 && holder.ServerConnectionId() != lost; ++i)
            holder.Open(server->host(), "ardena_user", TestDatabase::userPassword(), "ardena_user");
        ASSERT_EQ(holder.ServerConnectionId(), lost);
        db::Connection other;
        if (!asking)
            other.Open(server->host(), "ardena_user", TestDatabase::userPassword(), "ardena_user");
        db::Connection &desk = asking ? holder : other;
        EXPECT_TRUE(desk.KillConnection(lost, db::Connection::LogonLimitMs, started)) << "the old session is gone";
        db::Recordset rs;
        rs.Open("select count(*) as n from information_schema.processlist where ID=?", root(), {lost});
        EXPECT_EQ(rs.Fields("n").Value(), "1") << "the logon with its number was ended";
    }
}

// A session that logged on just after the server started, and whose reply
// was lost on a cut link: the server was not restarted, and a slow answer
// to the question about it must not make it look so.
TEST_F(ConnectionRestartTest, ASlowAnswerDoesNotPassForARestartAndTheOldSessionEnds) {
    server->Restart();
    db::Connection old;
    old.Open(server->host(), "ardena_user", TestDatabase::userPassword(), "ardena_user");
    const std::uint64_t id = old.ServerConnectionId();
    db::Connection desk;
    desk.Open(server->host(), "ardena_user", TestDatabase::userPassword(), "ardena_user");
    bool asked = false;
    desk.SetWhileWaiting([&] {
        if (!asked) {
            asked = true;
            server->Resume();
            QThread::msleep(5000); // the owner's work while the answer is on its way
        }
        return true;
    });
    server->Pause();
    EXPECT_TRUE(desk.KillConnection(id, db::Connection::LogonLimitMs, old.SessionStartedMs()));
    EXPECT_TRUE(asked);
    db::Recordset rs;
    rs.Open("select count(*) as n from information_schema.processlist where ID=?", root(), {id});
    EXPECT_EQ(rs.Fields("n").Value(), "0") << "the old session was left running";
}

} // namespace
