// db::Connection: one logon to the MySQL server (MariaDB Connector/C).
#pragma once

#include "common/db/Param.h"

#include <QString>
#include <cstdint>

typedef struct st_mysql MYSQL;

namespace db {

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
class Connection {
public:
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
    void Close();
    bool IsOpen() const { return mysql_ != nullptr; }

    // Makes the database current for every later statement and recordset.
    void SelectDB(const QString &name);

    // Runs one statement that returns no rows; returns the rows changed.
    std::uint64_t Execute(const QString &sql, const Params &params = {});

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
    // The open handle, or Error(NotOpen).
    MYSQL *handle() const;
    // Runs bound SQL; throws Error(StatementFailed) on failure.
    void run(const QByteArray &sql);
    void noteChange(std::uint64_t rows, std::uint64_t insertId);

    MYSQL *mysql_ = nullptr;
    QString user_;
    QString host_;
    std::uint64_t insertId_ = 0;
    std::uint64_t rowsChanged_ = 0;
};

} // namespace db
