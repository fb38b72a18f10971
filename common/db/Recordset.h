// db::Recordset: the rows of one query, with adding, changing and deleting rows.
#pragma once

#include "common/db/Field.h"
#include "common/db/Param.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace db {

class Connection;
struct RecordsetRow;
struct RecordsetState;

// The whole result of a query, held in memory, standing on its first row.
//
//   db::Recordset rs;
//   rs.Open("select * from `callers` where CallerNr=?", conn, {nr});
//   while (!rs.Eof()) { QString p = rs.Fields("callerperson").Value(); rs.MoveNext(); }
//
//   rs.OpenForAddNew("msn", conn);                      // add a row
//   rs.AddNew(); rs.Fields("MSN").SetValue(msn); rs.Update();
//   std::uint64_t id = rs.InsertId();
//
// Field names are matched without regard to case. Reading a field without a
// current row (at EOF) gives "". AddNew/Update insert into the query's one
// table, unset columns keeping their defaults; Update and Delete of the
// current row find it by its primary key, or, for a table without one, by
// all its original values, and change one row at most.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Runs the query on the connection's current database. Without a
    // connection: the one this recordset used last, else Connection::Default().
    // An open recordset is closed first. Throws Error.
    void Open(const QString &sql, Connection &connection, const Params &params = {});
    void Open(const QString &sql, const Params &params = {});
    // Opens the columns of a table in the connection's current database
    // without reading any row: AddNew on it never reads the table first.
    void OpenForAddNew(const QString &table, Connection &connection);
    void Close();
    bool IsOpen() const;

    // True when there is no current row (empty result or moved past the end).
    bool Eof() const;
    void MoveNext();
    void MoveLast();
    int RecordCount() const;
    QStringList FieldNames() const;

    // The column's value in the current row; Error(UnknownField) for a name
    // the result lacks, Error(NotOpen) when closed.
    Field Fields(const QString &name) const;

    // Starts a new row; Update inserts it and makes it the current row.
    void AddNew();
    // Inserts the new row, or writes the values staged on the current row.
    void Update();
    // Deletes the current row; the position stays until the next move.
    void Delete();

    // The key the server gave the row inserted by the last Update.
    std::uint64_t InsertId() const;
    // Rows changed by the last Update or Delete (0 or 1).
    std::uint64_t RowsChanged() const;

private:
    static void reread(Connection &conn, RecordsetState &s, RecordsetRow &row);

    std::shared_ptr<RecordsetState> state_;
    Connection *lastConnection_ = nullptr;
};

} // namespace db
