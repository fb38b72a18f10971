// db::Connection: one logon to the MySQL server (MariaDB Connector/C).
#pragma once

#include "common/db/Param.h"
#include "common/db/ServerWait.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

typedef struct st_mysql MYSQL;
typedef struct st_mysql_res MYSQL_RES;

namespace db {

class Error;

// One connection to the server. Statements run in the database made current
// by Open or SelectDB. Every value from outside goes in as a Param bound to a
// '?', never by joining texts:
//
//   db::Connection c;
//   c.Open(host, "ardena_user", password, "ardena_master");   // port 3306
//   c.SelectDB("ardena_user");
//   c.Execute("delete from `activecalls` where MSN=? and CallerNr=?", {msn, nr});
//
// Every connection speaks utf8mb4, runs without STRICT_TRANS_TABLES (a too
// long value is cut, zero dates are accepted) and always uses TCP, also for
// "localhost". Failures throw db::Error. Not for use by two threads at once.
//
// A lost connection (server restarted, network gone: 2006, 2013) is made
// again with the same logon and the same database selected, at most once
// per statement, outside a transaction only:
// - a read (query, SelectDB) that finds the connection lost runs again on
//   the new one;
// - a write is sent only on a connection that has just answered: when it
//   does not, the desk logs on again first. A write lost on its way may
//   have reached the server, so it is never sent twice: it throws (2006 or
//   2013) and the next statement logs on again.
// When logging on again fails, the statement throws Error(ConnectFailed).
//
// A server that stops answering (stopped, cut off by the network) or
// answers a byte at a time never holds the caller for good: a statement
// whose answer has not come to its last row within the statement limit
// ends as a lost connection (2013), and a logon gives up after
// LogonLimitMs. So one statement, logging on again included, holds its
// thread for at most the statement limit plus LogonLimitMs (10 s with the
// defaults); a statement that used up its limit is not tried again. Statements that
// legitimately run long take a longer limit for their time:
//
//   db::ScopedStatementLimit longer(dbConnection, db::Connection::LongStatementLimitMs);
//   rs.Open(reportQuery, dbConnection, {from, to});
class Connection {
public:
    // The longest a statement may wait for the server, from sending it to
    // the last row of its answer. The desk's statements are single rows and
    // small lists, answered in milliseconds.
    static constexpr int DefaultStatementLimitMs = 5000;
    // The longest a logon may take altogether, a new logon after a lost
    // connection included.
    static constexpr int LogonLimitMs = 5000;
    // For statements whose own work takes the server long: the schema
    // upgrade's ALTERs, the set-up's dump import, a report's query.
    static constexpr int LongStatementLimitMs = 600000;

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The connection the process shares (the desk's dbConnection); a
    // recordset opened without a connection uses it unless it used another.
    static Connection &Default();

    // Logs on; an empty database leaves none current. Any failure throws
    // Error(ConnectFailed) whose description carries the client or server
    // error number: 2005 unknown host, 2003 no server (also for a refused
    // TCP connection, which Connector/C reports as 2002), 1045 access denied.
    // An open connection is closed first.
    void Open(const QString &host, const QString &user, const QString &password,
              const QString &database = QString(), unsigned port = 3306);
    // Logs on as other is logged on (its host, account, port and current
    // database): a connection of its own for work that must not hold other's.
    void OpenLike(const Connection &other);
    void Close();
    bool IsOpen() const { return mysql_ != nullptr; }
    // The last statement lost the connection: the next one logs on again.
    bool Lost() const { return lost_; }

    // Makes the database current for every later statement and recordset.
    void SelectDB(const QString &name);

    // Runs one statement that returns no rows (a write); returns the rows changed.
    std::uint64_t Execute(const QString &sql, const Params &params = {});

    // The statement limit of this connection (see above); it applies from the
    // next statement on and is kept across new logons.
    void SetStatementLimit(int ms) { statementLimitMs_ = ms; }
    int StatementLimit() const { return statementLimitMs_; }

    // While a statement of this connection (a logon included) waits for the
    // server, whileWaiting runs about every WaitSliceMs: a window repaints
    // and takes the operator's Cancel there. When it answers false, the
    // statement is given up at once and throws Error(GivenUp); the
    // connection is cut, so the next statement logs on again, and the
    // server is told to end the old session (KillConnectionLater) without
    // anybody waiting for it. Empty (the default): statements just wait.
    void SetWhileWaiting(WhileWaiting whileWaiting) { whileWaiting_ = std::move(whileWaiting); }

    // Sets a new password for the account this connection is logged on as
    // (a bound value, never logged); a new logon after a lost connection
    // then uses it. Throws Error as Execute does; the old one stays in
    // force then. When the answer is lost, the old session is ended from a
    // new logon and a logon with the new password tells whether it took:
    // it returns then if it did, throws the lost connection's Error if the
    // old one holds, and Error(OutcomeUnknown) when neither can be told.
    void ChangePassword(const QString &newPassword);

    // The server's id of this logon, the one KILL takes; 0 when not open. A
    // new logon after a lost connection has a new one.
    std::uint64_t ServerConnectionId() const;
    // Ends the server's session with that id (KILL CONNECTION: any logon may
    // end its own account's sessions) and waits until the server no longer
    // lists it, so that whatever that session had received (a COMMIT whose
    // reply was lost) has been carried out or undone. True once it is gone,
    // false when it is still listed after waitMs. Throws Error as Execute does.
    // startedMs (SessionStartedMs of the connection that had that id) guards
    // against a server restarted since: it hands old numbers to new logons,
    // and the session meant is gone then anyway, so nothing is killed. An id
    // that is this logon's own is gone too: the server had freed it.
    bool KillConnection(std::uint64_t id, int waitMs = LogonLimitMs, long long startedMs = 0);
    // When the current session began (steady clock, ms).
    long long SessionStartedMs() const { return startedMs_; }
    // The same from a logon of its own on another thread, tried until the
    // server takes it (for up to LongStatementLimitMs): the caller never
    // waits for a server that is slow or silent. Only while that session
    // still runs the statement given: a server restarted meanwhile has
    // handed its number to another logon.
    void KillConnectionLater(std::uint64_t id, const QByteArray &statement) const;

    // Key given to the last row added on this connection (mysql_insert_id).
    std::uint64_t InsertId() const { return insertId_; }
    // Rows changed by the last statement, update or delete.
    std::uint64_t RowsChanged() const { return rowsChanged_; }

    // The logon as made: user name and host as passed to Open.
    const QString &User() const { return user_; }
    const QString &Host() const { return host_; }

    // The statement with its '?' bound (see bindParams).
    QByteArray Bind(const QString &sql, const Params &params) const;

private:
    friend class Recordset;
    friend class RowStream;
    // The open handle, or Error(NotOpen). A reconnect replaces it: fetch it
    // again after a statement.
    MYSQL *handle() const;
    // Runs a bound read and returns its stored result (nullptr for a
    // statement without rows); the caller frees it.
    MYSQL_RES *runRead(const QByteArray &sql);
    // Runs a bound write. Both throw Error(StatementFailed) on failure.
    void runWrite(const QByteArray &sql);
    void noteChange(std::uint64_t rows, std::uint64_t insertId);
    // After a statement that ended with an OK answer: takes the current
    // database the server reports, if it changed.
    void noteDatabase();

    // Logs on again when the last statement lost the connection, and, before
    // a write, when the connection does not answer.
    void makeReady(bool forWrite);
    void reconnect();
    // The error a failed library call ends with: Error(GivenUp) after the
    // caller gave the wait up (the connection is cut then), the library's otherwise.
    Error failure(MYSQL *m);
    // Ends this session from our side at once: the socket goes, the server
    // is told later, the next statement logs on again.
    void cutOff();
    bool inTransaction() const;
    // After a lost answer to a password change: true when the new password
    // is in force, false when the old one still is (see ChangePassword).
    bool passwordTook(std::uint64_t session, const QString &newPassword);

    MYSQL *mysql_ = nullptr;
    QString user_;
    QString host_;
    QString password_; // kept for logging on again; never logged or shown
    QString database_; // the current database, selected again after a reconnect
    // database_ is the server's current one for sure: set by the logon,
    // SelectDB and every change the server reports ("use ..."); cleared by
    // a statement that could have changed it unreported.
    bool selected_ = false;
    int statementLimitMs_ = DefaultStatementLimitMs;
    unsigned port_ = 3306;
    bool lost_ = false;
    WhileWaiting whileWaiting_;
    bool gaveUp_ = false; // set by the wait once whileWaiting answered false
    long long startedMs_ = 0;
    QByteArray sent_;     // the last statement sent, which a cut session may still run
    std::uint64_t insertId_ = 0;
    std::uint64_t rowsChanged_ = 0;
};

// A different statement limit for the statements of one scope; the one
// before comes back at its end.
class ScopedStatementLimit {
public:
    ScopedStatementLimit(Connection &connection, int ms)
        : connection_(connection), before_(connection.StatementLimit()) {
        connection.SetStatementLimit(ms);
    }
    ~ScopedStatementLimit() { connection_.SetStatementLimit(before_); }
    ScopedStatementLimit(const ScopedStatementLimit &) = delete;
    ScopedStatementLimit &operator=(const ScopedStatementLimit &) = delete;

private:
    Connection &connection_;
    int before_;
};

} // namespace db
