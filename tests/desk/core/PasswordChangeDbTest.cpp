// Tests of PasswordChange: the master account's new password, quotes included, and the refusals.
#include "desk/core/PasswordChange.h"

#include "common/db/Error.h"
#include "desk/core/modDeklaration.h"
#include "tests/fakes/db/StatementLossProxy.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

class PasswordChangeDbTest : public testing::Test {
protected:
    void SetUp() override {
        TestDatabase::reset(test::Dump::Demo);
        // The tests change the password of the master account, so the shared connection is opened
        // as master.
        TestDatabase::connectMaster(dbConnection);
    }
    void TearDown() override { dbConnection.Close(); }

    // Opens a separate connection as ardena_master and treats any db::Error as a refusal, so the
    // result shows which password the server holds.
    static bool masterLogsOnWith(const QString &password) {
        db::Connection c;
        try {
            c.Open(TestDatabase::host(), "ardena_master", password);
            return true;
        } catch (const db::Error &) {
            return false;
        }
    }
};

TEST_F(PasswordChangeDbTest, NewPasswordWithQuotesIsTakenAsTyped) {
    // The quotes and parenthesis must be stored exactly as typed. Afterwards the old password
    // fails, and one level-1 row is logged.
    const QString typed = "n3w') , password('x";
    EXPECT_EQ(PasswordChange::Change(typed, typed), PasswordChange::Result::Changed);
    EXPECT_TRUE(masterLogsOnWith(typed));
    EXPECT_FALSE(masterLogsOnWith(TestDatabase::masterPassword()));
    EXPECT_EQ(TestDatabase::scalar("select concat(LogEvent, '@', LogLevel) from ardena_user.globallogs"),
              "changed master password@1");
}

TEST_F(PasswordChangeDbTest, EntriesDifferingOnlyInCaseChangeNothing) {
    // The two entries are compared case-sensitively. A mismatch leaves the password unchanged and
    // writes no log row.
    EXPECT_EQ(PasswordChange::Change("Secret", "secret"), PasswordChange::Result::Mismatch);
    EXPECT_TRUE(masterLogsOnWith(TestDatabase::masterPassword()));
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs"), "0");
}

TEST_F(PasswordChangeDbTest, AnEmptyPasswordIsRefusedAndTheOldOneStays) {
    // An empty entry is refused, the old password still works, and nothing is logged.
    EXPECT_EQ(PasswordChange::Change("", ""), PasswordChange::Result::Empty);
    EXPECT_FALSE(masterLogsOnWith(""));
    EXPECT_TRUE(masterLogsOnWith(TestDatabase::masterPassword()));
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs"), "0");
}

// A server that takes no changes (read-only for accounts without admin
// rights): Refused, with the server's reason, and nothing logged.
TEST_F(PasswordChangeDbTest, RefusalIsReportedWithTheServersReasonAndNotLogged) {
    db::Connection root;
    TestDatabase::connectRoot(root);
    // Read-only mode is switched off again right after the call, so the checks below and later
    // tests run on a writable server.
    root.Execute("set global read_only=1");
    QString reason;
    const auto result = PasswordChange::Change("n3w'pw", "n3w'pw", &reason);
    root.Execute("set global read_only=0");
    EXPECT_EQ(result, PasswordChange::Result::Refused);
    // The reason carries the server's error number and text.
    EXPECT_TRUE(reason.startsWith("MySQL error 1290: The MariaDB server is running with the --read-only option"))
        << reason.toStdString();
    EXPECT_TRUE(masterLogsOnWith(TestDatabase::masterPassword()));
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs"), "0");

    dbConnection.Close();
    // With the shared connection closed, the result is Refused with a fixed reason.
    EXPECT_EQ(PasswordChange::Change("abc", "abc", &reason), PasswordChange::Result::Refused);
    EXPECT_EQ(reason, "The database connection is not open");
}

// The answer to the change is lost: the desk ends the old session, then a
// logon with the new password tells what the server did; the desk's own
// connection goes on with the password in force.
TEST_F(PasswordChangeDbTest, ALostAnswerEndsTheOldSessionAndTellsWhatTheServerDid) {
    using Loss = fakes::StatementLossProxy::Loss;
    // Each case names which half of the exchange the proxy drops and whether it refuses new
    // connections. It also gives the expected result and whether the new password ends up in
    // force.
    const struct {
        const char *name;
        Loss loss;
        bool serverUnreachable;
        PasswordChange::Result result;
        bool newInForce;
    } cases[] = {
        {"reply lost, changed", Loss::Reply, false, PasswordChange::Result::Changed, true},
        {"statement lost, not changed", Loss::Statement, false, PasswordChange::Result::Refused, false},
        {"reply lost, server unreachable", Loss::Reply, true, PasswordChange::Result::Unknown, true},
    };
    const QString typed = "n3w'pw";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase::reset(test::Dump::Demo);
        // The proxy listens on the ARDENA_TEST_NET prefix with .31 appended and forwards to the
        // test server. The shared connection goes through it.
        fakes::StatementLossProxy proxy((qEnvironmentVariable("ARDENA_TEST_NET") + ".31").toStdString(),
                                        TestDatabase::host().toStdString());
        ASSERT_TRUE(proxy.listening());
        dbConnection.Open(QString::fromStdString(proxy.host()), "ardena_master", TestDatabase::masterPassword());
        // The proxy loses the statement or the reply of the next "set password". refuseNew blocks
        // later logons only in the unreachable case.
        proxy.loseNext("set password", c.loss);
        proxy.refuseNew(c.serverUnreachable);
        // The server-side id of the old session, used to look it up in processlist afterwards.
        const std::uint64_t session = dbConnection.ServerConnectionId();
        QString reason;
        EXPECT_EQ(PasswordChange::Change(typed, typed, &reason), c.result) << reason.toStdString();
        EXPECT_TRUE(proxy.lost());
        // However the answer was lost, the reason must never contain the typed password.
        EXPECT_FALSE(reason.contains(typed));
        EXPECT_EQ(masterLogsOnWith(typed), c.newInForce);
        EXPECT_EQ(masterLogsOnWith(TestDatabase::masterPassword()), !c.newInForce);
        // Only a Changed result writes a log row.
        EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs"),
                  c.result == PasswordChange::Result::Changed ? "1" : "0");
        // The old session is ended wherever the server could be reached.
        EXPECT_EQ(TestDatabase::scalar("select count(*) from information_schema.processlist where ID=?", {session}),
                  c.serverUnreachable ? "1" : "0");
        // Except after Unknown, the shared connection must still run statements, on whichever
        // password is in force.
        if (c.result != PasswordChange::Result::Unknown) {
            dbConnection.SelectDB("ardena_user");
            EXPECT_NO_THROW(dbConnection.Execute("update globallogs set LogLevel=LogLevel"));
        }
        dbConnection.Close();
    }
}

TEST(PasswordChangeReason, NeverShowsTheNewPassword) {
    // The password has a backslash and a quote, so it looks different as typed and as escaped in a
    // statement.
    const QString password = "pa\\ss'1";
    const struct {
        const char *name;
        db::Error error;
        const char *reason;
    } cases[] = {
        {"plain", db::Error(db::StatementFailed, "MySQL error 1290: read-only", 1290), "MySQL error 1290: read-only"},
        {"quoted-as-typed", db::Error(db::StatementFailed, "MySQL error 1819: bad pa\\ss'1 here", 1819),
         "MySQL error 1819"},
        {"quoted-escaped", db::Error(db::StatementFailed, "MySQL error 1819: near 'pa\\\\ss\\'1'", 1819),
         "MySQL error 1819"},
        {"parse-error", db::Error(db::StatementFailed, "MySQL error 1064: near 'pa' at line 1", 1064),
         "MySQL error 1064"},
        {"layer-error", db::Error(db::NotOpen, "not open: pa\\ss'1"), "Error #40008"},
    };
    // The server text is kept when the password is absent from it. It is cut to "MySQL error N"
    // when the password appears as typed or escaped, and for a 1064 parse error. Errors raised by
    // the database layer give "Error #40008".
    for (const auto &c : cases)
        EXPECT_EQ(PasswordChange::RefusalReason(c.error, password), c.reason) << c.name;
}

} // namespace
