// db::RecordsetState: what a recordset holds of its result (internal).
#pragma once

#include "common/db/Param.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace db {

class Connection;

struct RecordsetColumn {
    QString name;         // as the query names it (alias)
    QByteArray orgName;   // column of the table, empty for a computed one
    QByteArray table;     // table of the column, empty for a computed one
    QByteArray database;  // database of that table
    bool primary = false;
    bool autoIncrement = false;
    bool text = false;    // a character column (compared byte for byte)
};

struct RecordsetRow {
    std::vector<std::optional<QString>> values;
    bool deleted = false;
};

struct RecordsetState {
    Connection *connection = nullptr;
    bool open = false;
    std::vector<RecordsetColumn> columns;
    std::vector<RecordsetRow> rows;
    std::size_t position = 0;
    bool adding = false;
    std::map<int, Param> staged; // column index -> value for the next Update
    std::uint64_t insertId = 0;
    std::uint64_t rowsChanged = 0;

    bool eof() const { return !open || position >= rows.size(); }
    int columnIndex(const QString &name) const; // -1 when absent
};

} // namespace db
