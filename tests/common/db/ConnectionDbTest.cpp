// Tests of db::Connection against the real server: logon errors, parameters, insert ids.
#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

class ConnectionDbTest : public testing::Test {
protected:
    // The demo dump is loaded once for the whole suite, not before each test, so rows one test
    // writes are still there for the tests after it.
    static void SetUpTestSuite() { TestDatabase::reset(test::Dump::Demo); }
    // Every test gets its own connection as ardena_user. Unqualified tables such as `callers`
    // below are read and counted as ardena_user's.
    void SetUp() override { TestDatabase::connectUser(conn, QStringLiteral("ardena_user")); }

    // Looks the caller up through a bound parameter. When no row matches, the recordset is at its
    // end and Value gives an empty string, which is what the limit test checks at its close.
    QString callerPerson(const QString &nr) {
        db::Recordset rs;
        rs.Open("select * from `callers` where CallerNr=?", conn, {nr});
        return rs.Fields("CallerPerson").Value();
    }

    db::Connection conn;
};

// One failing logon: where and as whom to log on, and the client or server error number the
// resulting db::Error must carry.
struct LogonCase {
    const char *name;
    QString host;
    QString user;
    QString password;
    unsigned clientErrno;
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const LogonCase &c, std::ostream *os) { *os << c.name; }

class ConnectionLogonDbTest : public testing::TestWithParam<LogonCase> {};

// The first-run set-up tells these three apart by the number in the text.
TEST_P(ConnectionLogonDbTest, FailsWith40003CarryingTheClientErrorNumber) {
    const LogonCase &c = GetParam();
    db::Connection conn;
    try {
        // A successful Open reaches FAIL, which ends the test, so the IsOpen check below only runs
        // after a refused logon.
        conn.Open(c.host, c.user, c.password, "ardena_master", 3306);
        FAIL() << "logon succeeded";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), 40003);
        EXPECT_EQ(e.serverErrno(), c.clientErrno);
        // The description is printed on failure so the text that lacked the number can be seen.
        EXPECT_TRUE(e.description().contains(QString::number(c.clientErrno))) << e.description().toStdString();
    }
    EXPECT_FALSE(conn.IsOpen());
}

// Each case's name becomes its test name, so names must be unique and usable as identifiers. The
// no_server host is built from the ARDENA_TEST_NET environment variable and is expected to give
// 2003.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionLogonDbTest,
    testing::Values(
        // "a..b" cannot be a host name, so the resolver fails without asking any server.
        LogonCase{"unknown_host", "a..b", "ardena_user", "kelb", 2005},
        LogonCase{"no_server", qEnvironmentVariable("ARDENA_TEST_NET") + ".3", "ardena_user", "kelb", 2003},
        LogonCase{"wrong_password", TestDatabase::host(), "ardena_user", "wrong", 1045},
        LogonCase{"unknown_user", TestDatabase::host(), "nobody", "kelb", 1045}),
    [](const auto &info) { return std::string(info.param.name); });

// Passes either way if the logon works. If it fails, the text must not mention a socket, which
// shows "localhost" was not sent to the local socket.
TEST(ConnectionLocalhostDbTest, LocalhostGoesOverTcpNotTheSocket) {
    db::Connection conn;
    try {
        conn.Open("localhost", "ardena_user", "kelb", "ardena_master", 3306);
        conn.Close();
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), 40003);
        EXPECT_FALSE(e.description().contains("socket")) << e.description().toStdString();
    }
}

TEST_F(ConnectionDbTest, KnowsUserAndHostAndSelectsDatabases) {
    EXPECT_EQ(conn.User(), "ardena_user");
    EXPECT_EQ(conn.Host(), TestDatabase::host());
    conn.SelectDB("ardena_client");
    db::Recordset rs;
    rs.Open("select DATABASE() as d, @@sql_mode as m, @@character_set_connection as c", conn);
    EXPECT_EQ(rs.Fields("d").Value(), "ardena_client");
    // Without strict mode a value too long for its column is cut, not refused, which
    // TooLongValueIsCutNotRefused depends on.
    EXPECT_FALSE(rs.Fields("m").Value().contains("STRICT"));
    // A utf8mb4 connection lets the non-ASCII values in OutsideValuesRoundTripUnchanged come back
    // unchanged.
    EXPECT_EQ(rs.Fields("c").Value(), "utf8mb4");
    // An unknown database throws instead of leaving the old one selected silently.
    EXPECT_THROW(conn.SelectDB("no_such_db"), db::Error);
}

// Selecting the current database again costs no round trip, unless a
// statement since may have changed it ("use" as a write or as a read).
TEST_F(ConnectionDbTest, SelectsAgainOnlyWhenAStatementMayHaveChangedTheDatabase) {
    const auto value = [&](const QString &sql, const QString &column) {
        db::Recordset rs;
        rs.Open(sql, conn);
        return rs.Fields(column).Value();
    };
    // Com_change_db is the session's count of database changes. An unchanged count after the
    // second SelectDB proves nothing was sent.
    const auto selections = [&] { return value("show session status like 'Com_change_db'", "Value").toInt(); };
    conn.SelectDB("ardena_client");
    const int before = selections();
    conn.SelectDB("ardena_client");
    EXPECT_EQ(selections(), before);
    EXPECT_EQ(value("select DATABASE() as d", "d"), "ardena_client");

    // After "use" has moved the session to ardena_master, SelectDB must not take its cache for the
    // truth.
    conn.Execute("use ardena_master");
    conn.SelectDB("ardena_client");
    EXPECT_EQ(value("select DATABASE() as d", "d"), "ardena_client");

    db::Recordset use;
    use.Open("use ardena_master", conn);
    conn.SelectDB("ardena_client");
    EXPECT_EQ(value("select DATABASE() as d", "d"), "ardena_client");
}

TEST_F(ConnectionDbTest, OutsideValuesRoundTripUnchanged) {
    // Quotes, backslashes, question marks, non-ASCII text and SQL fragments. Each must be stored
    // and found again byte for byte as a value, never run as SQL.
    const QStringList values = {
        "O'Brien", "back\\slash\\", "\"double\"", "x' OR '1'='1", "'; DROP TABLE callers; --",
        "question ? mark", "Müller-Lüdenscheidt €", "\\'; DELETE FROM callers WHERE '1'='1",
    };
    for (int i = 0; i < values.size(); ++i) {
        // Gives each value its own key, v0 to v7.
        const QString nr = QStringLiteral("v%1").arg(i);
        conn.Execute("insert into `callers` (CallerNr, CallerPerson) values (?, ?)", {nr, values[i]});
        EXPECT_EQ(callerPerson(nr), values[i]) << values[i].toStdString();
        db::Recordset rs;
        // Exactly one match shows the parameter was compared literally.
        rs.Open("select * from `callers` where CallerPerson=?", conn, {values[i]});
        EXPECT_EQ(rs.RecordCount(), 1) << values[i].toStdString();
    }
    // The demo's 2 callers plus 8 inserted makes 10. This holds only while no earlier test in this
    // suite has added callers.
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.callers"), QString::number(2 + values.size()));
}

TEST_F(ConnectionDbTest, QuestionMarksInsideQuotesStayAndCountsMustMatch) {
    // The quoted '?' and the back-quoted column stay in the SQL, so the single real marker takes
    // the single parameter.
    conn.Execute("insert into `callers` (CallerNr, CallerPerson, CallerComp) values ('q?', ?, `CallerPerson`)", {"p"});
    EXPECT_EQ(callerPerson("q?"), "p");
    // Execute returns the number of rows changed.
    EXPECT_EQ(conn.Execute("update `callers` set CallerCity=? where CallerNr=?", {"X", "q?"}), 1u);
    try {
        // Two markers with one parameter are refused before anything is sent.
        conn.Execute("update `callers` set CallerCity=? where CallerNr=?", {"only one"});
        FAIL();
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), db::BadParameters);
    }
    EXPECT_THROW(conn.Execute("delete from `callers`", {"extra"}), db::Error);
}

TEST_F(ConnectionDbTest, TooLongValueIsCutNotRefused) {
    // The 80 characters come back as 50, the length the column keeps.
    conn.Execute("insert into `callers` (CallerNr, CallerCity) values (?, ?)",
                 {"cut", QString(80, 'x')});
    db::Recordset rs;
    rs.Open("select * from `callers` where CallerNr='cut'", conn);
    EXPECT_EQ(rs.Fields("CallerCity").Value(), QString(50, 'x'));
}

// Interleaving the inserts checks that InsertId reports this connection's own last insert. The +1
// check assumes an increment of 1 and no other writer.
TEST_F(ConnectionDbTest, TwoConnectionsInsertingInTurnGetTheirOwnIds) {
    db::Connection other;
    TestDatabase::connectUser(other, "ardena_user");
    std::vector<std::uint64_t> mine, theirs;
    for (int i = 0; i < 3; ++i) {
        conn.Execute("insert into `msg_content` (MSN) values (?)", {"a"});
        mine.push_back(conn.InsertId());
        other.Execute("insert into `msg_content` (MSN) values (?)", {"b"});
        theirs.push_back(other.InsertId());
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TestDatabase::scalar("select MSN from ardena_user.msg_content where ID=?", {mine[i]}), "a");
        EXPECT_EQ(TestDatabase::scalar("select MSN from ardena_user.msg_content where ID=?", {theirs[i]}), "b");
        EXPECT_EQ(theirs[i], mine[i] + 1);
    }
}

// A statement that outlasts the limit ends as a lost connection; a scope
// that needs longer gets it and gives the old limit back.
TEST_F(ConnectionDbTest, AStatementOutlastingItsLimitEndsAsALostConnection) {
    // The limit is in milliseconds: 1000 ms against a three-second sleep.
    conn.SetStatementLimit(1000);
    const auto slowRead = [&] {
        db::Recordset rs;
        rs.Open("select sleep(3) as v", conn);
        return rs.Fields("v").Value();
    };
    try {
        slowRead();
        FAIL() << "the read outlasted its limit";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.LostConnection()) << e.description().toStdString();
    }
    {
        // Raises the limit to 10 s for this block only. On leaving the block, 1000 comes back.
        // sleep returns 0 when it is not interrupted.
        db::ScopedStatementLimit longer(conn, 10000);
        EXPECT_EQ(slowRead(), "0");
    }
    EXPECT_EQ(conn.StatementLimit(), 1000);
    // Execute is bound by the same limit as a read.
    EXPECT_THROW(conn.Execute("do sleep(3)"), db::Error);
    conn.SetStatementLimit(db::Connection::DefaultStatementLimitMs);
    EXPECT_EQ(callerPerson("no such caller"), ""); // the connection is good again
}

TEST_F(ConnectionDbTest, StatementErrorsCarryTheServerNumber) {
    try {
        // The misspelt keyword gives a syntax error. 1064 is the server's number for it, carried
        // next to db::StatementFailed.
        conn.Execute("selec nonsense");
        FAIL();
    } catch (const db::Error &e) {
        EXPECT_EQ(e.number(), db::StatementFailed);
        EXPECT_EQ(e.serverErrno(), 1064u);
    }
    conn.Close();
    // After Close a statement throws rather than logging on again.
    EXPECT_THROW(conn.Execute("select 1"), db::Error);
}

} // namespace
