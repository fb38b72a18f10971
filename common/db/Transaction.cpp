// db::Transaction: statements on one connection that go in together or not at all.
#include "common/db/Transaction.h"

#include "common/db/Connection.h"

namespace db {

Transaction::Transaction(Connection &connection) : connection_(connection)
{
    connection_.Execute(QStringLiteral("start transaction"));
    session_ = connection_.ServerConnectionId();
}

Transaction::~Transaction()
{
    // A lost connection took the transaction with it, or left it to a
    // session that only KILL ends: a rollback on a new logon undoes nothing
    // and would only wait for the server once more.
    if (!open_ || connection_.Lost() || connection_.ServerConnectionId() != session_)
        return;
    try {
        connection_.Execute(QStringLiteral("rollback"));
    } catch (...) {
        // Destructors run while an error unwinds: that error is the one to report.
    }
}

void Transaction::Commit()
{
    connection_.Execute(QStringLiteral("commit"));
    open_ = false;
}

} // namespace db
