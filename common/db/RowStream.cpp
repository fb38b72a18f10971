// db::RowStream: the rows of one query read from the server one at a time, for results too large to hold.
#include "common/db/RowStream.h"

#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/ServerWait.h"

#include <errmsg.h>
#include <mysql.h>

namespace db {
namespace {

Error streamError(MYSQL *m)
{
    return Error(StatementFailed,
                 QStringLiteral("MySQL error %1: %2").arg(mysql_errno(m)).arg(QString::fromUtf8(mysql_error(m))),
                 mysql_errno(m));
}

bool lost(unsigned number) { return number == CR_SERVER_GONE_ERROR || number == CR_SERVER_LOST; }

} // namespace

RowStream::RowStream(Connection &connection, const QString &sql, const Params &params)
    : connection_(connection)
{
    const QByteArray statement = connection.Bind(sql, params);
    WaitWatchScope watch(connection.whileWaiting_, connection.gaveUp_);
    connection.makeReady(false);
    ServerWaitScope limit(connection.StatementLimit(), connection.StatementLimit());
    MYSQL *m = connection.handle();
    connection.sent_ = statement;
    if (mysql_real_query(m, statement.constData(), statement.size()) == 0)
        result_ = mysql_use_result(m);
    if (!result_) {
        // A statement without rows may have changed the current database.
        connection.selected_ = false;
        connection.lost_ = lost(mysql_errno(m));
        if (connection.gaveUp_)
            throw connection.failure(m);
        if (mysql_errno(m))
            throw streamError(m);
        throw Error(StatementFailed, QStringLiteral("The statement returned no rows"));
    }
    const unsigned count = mysql_num_fields(result_);
    const MYSQL_FIELD *fields = mysql_fetch_fields(result_);
    for (unsigned i = 0; i < count; ++i)
        names_ << QString::fromUtf8(fields[i].name);
}

RowStream::~RowStream() { Close(); }

bool RowStream::Next()
{
    if (!result_)
        return false;
    // Each fetch has the whole limit: a long export is never cut for its
    // length, only for a row that does not come.
    WaitWatchScope watch(connection_.whileWaiting_, connection_.gaveUp_);
    ServerWaitScope limit(connection_.StatementLimit(), connection_.StatementLimit());
    row_ = mysql_fetch_row(result_);
    if (row_) {
        lengths_ = mysql_fetch_lengths(result_);
        return true;
    }
    MYSQL *m = connection_.handle();
    if (connection_.gaveUp_) {
        const Error e = connection_.failure(m);
        finished_ = true; // the connection is cut: nothing more is read
        Close();
        throw e;
    }
    finished_ = true;
    const unsigned error = mysql_errno(m);
    if (error) {
        connection_.lost_ = lost(error);
        const Error e = streamError(m);
        Close();
        throw e;
    }
    return false;
}

int RowStream::Column(const QString &name) const
{
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString RowStream::Value(int column) const
{
    if (!row_ || column < 0 || column >= names_.size() || !row_[column])
        return QString();
    return QString::fromUtf8(row_[column], qsizetype(lengths_[column]));
}

QByteArrayView RowStream::Bytes(int column) const
{
    if (!row_ || column < 0 || column >= names_.size() || !row_[column])
        return {};
    return QByteArrayView(row_[column], qsizetype(lengths_[column]));
}

void RowStream::Close()
{
    row_ = nullptr;
    if (!result_)
        return;
    // Whatever runs around this (a window's wait on another connection) does
    // not run within it: it waits for nothing.
    bool unused = false;
    const WhileWaiting nothing;
    WaitWatchScope quiet(nothing, unused);
    if (!finished_) {
        // The rows of a long answer are not read to drop them: that would
        // hold the caller (a window's Cancel) for as long as they come.
        MYSQL *m = connection_.handle();
        ServerWaitScope noWait(0);
        for (int i = 0; i < 16 && !finished_; ++i)
            finished_ = !mysql_fetch_row(result_);
        if (!finished_ || mysql_errno(m))
            connection_.cutOff();
    }
    ServerWaitScope noWait(0);
    mysql_free_result(result_); // the connection is cut: nothing more is read
    result_ = nullptr;
}

} // namespace db
