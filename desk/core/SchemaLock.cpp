// SchemaLock: the server-wide lock a desk holds while it brings the schema up to date.
#include "desk/core/SchemaLock.h"

#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "platform/Clock.h"

SchemaLock::SchemaLock(const QString &host, const QString &user, const QString &password, int waitSeconds,
                       const Waiting &waiting) {
    connection_.Open(host, user, password, QString(), 3306);
    if (tryLock())
        return;
    // Asked without waiting on the server, so that no statement holds the
    // window for the other desk's whole upgrade.
    if (waiting)
        waiting(true);
    struct Done {
        const Waiting &waiting;
        ~Done() {
            if (waiting)
                waiting(false);
        }
    } done{waiting};
    Clock &clock = Clock::current();
    const qint64 until = clock.elapsedMs() + qint64(waitSeconds) * 1000;
    while (clock.elapsedMs() < until) {
        clock.wait(RetryMs);
        if (tryLock())
            return;
    }
    throw db::Error(db::StatementFailed,
                    QStringLiteral("Another desk is updating the database. Please try again in a moment."));
}

bool SchemaLock::tryLock() {
    db::Recordset rs;
    rs.Open(QStringLiteral("select GET_LOCK(?, 0) as got"), connection_, {Name});
    return rs.Fields(QStringLiteral("got")).Value() == QLatin1String("1");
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
