// db::RowStream: the rows of one query read from the server one at a time, for results too large to hold.
#pragma once

#include "common/db/Param.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

typedef struct st_mysql_res MYSQL_RES;

namespace db {

class Connection;

// Unlike a Recordset, which holds the whole result, a stream keeps only the
// current row, so memory does not grow with the rows:
//
//   db::RowStream rows(conn, "select * from `msnlogs` where LogDate between ? and ?", {from, to});
//   const int msn = rows.Column("MSN");
//   while (rows.Next()) out << rows.Value(msn);
//
// The server sends the rows while they are read; until the stream is closed
// the connection runs no other statement. Closing early reads only a rest
// that is there already (the end of a one-row answer); a longer one is not
// waited for: the connection is cut, the server is told to end the query,
// and the next statement logs on again. The answer up to its column list, and each row, come within
// the connection's statement limit; the whole stream has no limit of its
// own (it is stopped by its reader). Failures throw Error.
class RowStream {
public:
    RowStream(Connection &connection, const QString &sql, const Params &params = {});
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // Moves to the next row; false after the last one.
    bool Next();
    // The column's index in the result (names without regard to case), -1
    // when it has none.
    int Column(const QString &name) const;
    // The current row's value of the column as text, "" for NULL.
    QString Value(int column) const;
    // The same as the UTF-8 bytes the server sent, valid until the next
    // move: for rows copied out as they are, without a text in between.
    QByteArrayView Bytes(int column) const;
    void Close();

private:
    Connection &connection_;
    MYSQL_RES *result_ = nullptr;
    QStringList names_;
    char **row_ = nullptr;
    const unsigned long *lengths_ = nullptr;
    bool finished_ = false; // the last row has been read, or the stream failed
};

} // namespace db
