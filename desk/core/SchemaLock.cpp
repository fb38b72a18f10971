// SchemaLock: the server-wide lock a desk holds while it brings the schema up to date.
#include "desk/core/SchemaLock.h"

#include "common/db/Error.h"
#include "common/db/Recordset.h"

SchemaLock::SchemaLock(const QString &host, const QString &user, const QString &password, int waitSeconds) {
    connection_.Open(host, user, password, QString(), 3306);
    db::Recordset rs;
    // The server itself waits for the lock here.
    db::ScopedStatementLimit longer(connection_, (waitSeconds + 10) * 1000);
    rs.Open(QStringLiteral("select GET_LOCK(?, ?) as got"), connection_, {Name, waitSeconds});
    if (rs.Fields(QStringLiteral("got")).Value() != QLatin1String("1"))
        throw db::Error(db::StatementFailed,
                        QStringLiteral("Another desk is updating the database. Please try again in a moment."));
}

SchemaLock::~SchemaLock() {
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("select RELEASE_LOCK(?) as done"), connection_, {Name});
    } catch (const db::Error &) {
        // closing the connection below frees it as well
    }
    connection_.Close();
}
