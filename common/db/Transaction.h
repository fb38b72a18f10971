// db::Transaction: statements on one connection that go in together or not at all.
#pragma once

#include <cstdint>

namespace db {

class Connection;

// Starts a transaction on the connection and rolls it back when left
// without Commit, so that a statement that throws half-way leaves every row
// as it was (all tables are InnoDB):
//
//   db::Transaction transaction(connection);
//   connection.Execute("delete from `msn_rcpt` where MSN=?", {msn});
//   connection.Execute("insert into `msn_rcpt` ...", {...});
//   transaction.Commit();
//
// Starting and committing throw db::Error as any statement does. A failed
// rollback is swallowed: the error that left the scope is the one to
// report, and the server ends an open transaction with the connection.
class Transaction {
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void Commit();

private:
    Connection &connection_;
    bool open_ = true;
    std::uint64_t session_ = 0; // the server's id of the logon that started it
};

} // namespace db
