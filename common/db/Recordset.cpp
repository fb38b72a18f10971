// db::Recordset: the rows of one query, with adding, changing and deleting rows.
#include "common/db/Recordset.h"

#include "common/db/Connection.h"
#include "common/db/Error.h"
#include "common/db/RecordsetState.h"

#include <mysql.h>

namespace db {
namespace {

QByteArray quoteId(const QByteArray &name) {
    QByteArray out = name;
    // Back-quotes in a name are doubled, so a`b becomes `a``b`.
    out.replace('`', "``");
    return '`' + out + '`';
}

// The one table the query's columns come from.
const RecordsetColumn &tableOf(const RecordsetState &s) {
    const RecordsetColumn *first = nullptr;
    for (const auto &c : s.columns) {
        // Computed columns have no table and are skipped; the first named table decides, and a
        // column of another table or database throws NoTable.
        if (c.table.isEmpty())
            continue;
        if (!first)
            first = &c;
        else if (c.table != first->table || c.database != first->database)
            throw Error(NoTable, QStringLiteral("Rows can only be changed for a query on one table"));
    }
    if (!first)
        throw Error(NoTable, QStringLiteral("The query has no table to change rows in"));
    return *first;
}

QByteArray qualifiedTable(const RecordsetColumn &c) {
    return quoteId(c.database) + '.' + quoteId(c.table);
}

// WHERE condition that finds the row: its primary key, or all its values.
// Text is compared byte for byte, so a row differing only in case or
// trailing blanks is not taken for it.
QByteArray matchClause(MYSQL *m, const RecordsetState &s, const RecordsetRow &row) {
    bool keyed = false;
    // Keyed when any table column is primary: then only the primary columns go into the WHERE,
    // otherwise every table column does.
    for (const auto &c : s.columns)
        keyed = keyed || (c.primary && !c.table.isEmpty());
    QByteArray where;
    for (size_t i = 0; i < s.columns.size(); ++i) {
        const auto &c = s.columns[i];
        if (c.table.isEmpty() || (keyed && !c.primary))
            continue;
        if (!where.isEmpty())
            where += " AND ";
        where += quoteId(c.orgName) + " <=> ";
        if (!row.values[i]) {
            where += "NULL";
        } else {
            where += quoteValue(m, Param(*row.values[i]));
            if (c.text)
                where += " COLLATE utf8mb4_nopad_bin";
        }
    }
    return where;
}

QByteArray columnList(const RecordsetState &s) {
    QByteArray out;
    for (const auto &c : s.columns) {
        if (!out.isEmpty())
            out += ',';
        // Computed columns are selected as NULL so that the reread row has the same column
        // positions as columns.
        out += c.table.isEmpty() ? QByteArray("NULL") : quoteId(c.orgName);
    }
    return out;
}

std::optional<QString> cell(MYSQL_ROW row, const unsigned long *lengths, unsigned i) {
    if (!row[i])
        return std::nullopt;
    // The length is passed so that zero bytes within a value are kept.
    return QString::fromUtf8(row[i], static_cast<qsizetype>(lengths[i]));
}

std::vector<RecordsetRow> fetchRows(MYSQL_RES *res, unsigned columns) {
    std::vector<RecordsetRow> rows;
    rows.reserve(mysql_num_rows(res));
    while (MYSQL_ROW r = mysql_fetch_row(res)) {
        const unsigned long *len = mysql_fetch_lengths(res);
        RecordsetRow row;
        row.values.reserve(columns);
        // A NULL cell becomes an empty optional, not an empty text.
        for (unsigned i = 0; i < columns; ++i)
            row.values.push_back(cell(r, len, i));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Frees a stored result on leaving the scope.
struct Result {
    MYSQL_RES *res = nullptr;
    ~Result() {
        if (res)
            mysql_free_result(res);
    }
};

} // namespace

// Reads the row back from the server by its key, so that defaults and the
// server's own conversions show. Tables without a key keep the values known.
void Recordset::reread(Connection &conn, RecordsetState &s, RecordsetRow &row) {
    bool keyed = false;
    for (size_t i = 0; i < s.columns.size(); ++i)
        keyed = keyed || (s.columns[i].primary && !s.columns[i].table.isEmpty() && row.values[i]);
    if (!keyed)
        return;
    Result r{conn.runRead("SELECT " + columnList(s) + " FROM " + qualifiedTable(tableOf(s)) + " WHERE " +
                          matchClause(conn.handle(), s, row) + " LIMIT 1")};
    if (!r.res)
        return;
    auto rows = fetchRows(r.res, static_cast<unsigned>(s.columns.size()));
    // When no row comes back the row keeps the values it had.
    if (!rows.empty())
        row.values = std::move(rows.front().values);
}

int RecordsetState::columnIndex(const QString &name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

Recordset::Recordset() : state_(std::make_shared<RecordsetState>()) {}

Recordset::~Recordset() = default;

void Recordset::Open(const QString &sql, const Params &params) {
    Open(sql, lastConnection_ ? *lastConnection_ : Connection::Default(), params);
}

void Recordset::Open(const QString &sql, Connection &connection, const Params &params) {
    Close();
    // Set before the query runs, so it is remembered even when the query throws and the old,
    // closed state stays.
    lastConnection_ = &connection;
    Result r{connection.runRead(connection.Bind(sql, params))};
    // A new state: fields handed out before keep pointing at the old one.
    state_ = std::make_shared<RecordsetState>();
    state_->connection = &connection;
    if (r.res) {
        const unsigned n = mysql_num_fields(r.res);
        const MYSQL_FIELD *f = mysql_fetch_fields(r.res);
        for (unsigned i = 0; i < n; ++i) {
            RecordsetColumn c;
            c.name = QString::fromUtf8(f[i].name, f[i].name_length);
            c.orgName = QByteArray(f[i].org_name, f[i].org_name_length);
            c.table = QByteArray(f[i].org_table, f[i].org_table_length);
            c.database = QByteArray(f[i].db, f[i].db_length);
            if (c.orgName.isEmpty())
                c.table.clear();
            c.primary = f[i].flags & PRI_KEY_FLAG;
            c.autoIncrement = f[i].flags & AUTO_INCREMENT_FLAG;
            // Only string and blob types count as text, and not with character set number 63;
            // their values are matched with a binary collation.
            c.text = f[i].charsetnr != 63 &&
                     (f[i].type == MYSQL_TYPE_VAR_STRING || f[i].type == MYSQL_TYPE_STRING ||
                      f[i].type == MYSQL_TYPE_VARCHAR || f[i].type == MYSQL_TYPE_BLOB);
            state_->columns.push_back(std::move(c));
        }
        // Every row is read into memory and position starts at 0, the first row.
        state_->rows = fetchRows(r.res, n);
    }
    // Open even when no result set came back: no columns, no rows, so Eof is true.
    state_->open = true;
}

void Recordset::OpenForAddNew(const QString &table, Connection &connection) {
    QString name = table;
    name.replace(QLatin1Char('`'), QStringLiteral("``"));
    // limit 0 returns the columns with their table and key flags but no row.
    Open(QStringLiteral("select * from `%1` limit 0").arg(name), connection);
}

void Recordset::Close() {
    // Columns and rows stay, but open false makes eof true and Fields, AddNew, Update and Delete
    // throw.
    state_->open = false;
    state_->adding = false;
    state_->staged.clear();
}

bool Recordset::IsOpen() const { return state_->open; }

bool Recordset::Eof() const { return state_->eof(); }

void Recordset::MoveNext() {
    auto &s = *state_;
    s.adding = false;
    s.staged.clear();
    // Stops at rows.size(), which is EOF, and skips rows marked deleted; staged values and adding
    // are dropped.
    if (s.position < s.rows.size())
        ++s.position;
    while (s.position < s.rows.size() && s.rows[s.position].deleted)
        ++s.position;
}

void Recordset::MoveLast() {
    auto &s = *state_;
    s.adding = false;
    s.staged.clear();
    // Ends on the last row not deleted; with none, position is rows.size() and Eof is true.
    s.position = s.rows.size();
    for (size_t i = s.rows.size(); i > 0; --i) {
        if (!s.rows[i - 1].deleted) {
            s.position = i - 1;
            break;
        }
    }
}

int Recordset::RecordCount() const {
    int n = 0;
    for (const auto &r : state_->rows)
        n += r.deleted ? 0 : 1;
    return n;
}

QStringList Recordset::FieldNames() const {
    QStringList names;
    for (const auto &c : state_->columns)
        names << c.name;
    return names;
}

Field Recordset::Fields(const QString &name) const {
    const auto &s = *state_;
    if (!s.open)
        throw Error(NotOpen, QStringLiteral("The recordset is closed (field '%1')").arg(name));
    const int i = s.columnIndex(name);
    if (i < 0)
        throw Error(UnknownField, QStringLiteral("No field '%1' in the result").arg(name));
    std::optional<QString> value;
    // A staged value comes first; otherwise the current row's value, unless adding or the row is
    // deleted, in which case the field is NULL and reads "".
    if (s.adding || !s.eof()) {
        if (auto st = s.staged.find(i); st != s.staged.end())
            value = st->second.isNull() ? std::nullopt : std::optional<QString>(st->second.text());
        else if (!s.adding && !s.rows[s.position].deleted)
            value = s.rows[s.position].values[i];
    }
    // The field holds the state weakly, so SetValue stages on this state only while it lives and
    // is open.
    return Field(state_, i, s.columns[i].name, value.value_or(QString()), !value.has_value());
}

void Recordset::AddNew() {
    auto &s = *state_;
    if (!s.open)
        throw Error(NotOpen, QStringLiteral("The recordset is closed"));
    // Called only to throw NoTable before any value is staged.
    tableOf(s);
    s.adding = true;
    s.staged.clear();
}

void Recordset::Update() {
    auto &s = *state_;
    if (!s.open)
        throw Error(NotOpen, QStringLiteral("The recordset is closed"));
    Connection &conn = *s.connection;
    MYSQL *m = conn.handle();
    if (s.adding) {
        const RecordsetColumn &t = tableOf(s);
        QByteArray names, values;
        // The map keeps column order; computed columns are left out, and with nothing staged the
        // statement lists no columns, so every column takes its default.
        for (const auto &[i, v] : s.staged) {
            if (s.columns[i].table.isEmpty())
                continue;
            if (!names.isEmpty()) {
                names += ',';
                values += ',';
            }
            names += quoteId(s.columns[i].orgName);
            values += quoteValue(m, v);
        }
        conn.runWrite("INSERT INTO " + qualifiedTable(t) + " (" + names + ") VALUES (" + values + ")");
        m = conn.handle(); // a new one when the connection was made again
        // 0 when the table has no auto-increment column.
        s.insertId = mysql_insert_id(m);
        s.rowsChanged = mysql_affected_rows(m);
        conn.noteChange(s.rowsChanged, s.insertId);
        RecordsetRow row;
        row.values.resize(s.columns.size());
        // The local copy holds the staged values and the new auto-increment key; other columns
        // stay NULL unless reread fills them.
        for (size_t i = 0; i < s.columns.size(); ++i) {
            if (auto st = s.staged.find(static_cast<int>(i)); st != s.staged.end() && !st->second.isNull())
                row.values[i] = st->second.text();
            else if (s.columns[i].autoIncrement && s.insertId)
                row.values[i] = QString::number(s.insertId);
        }
        // Cleared before reread, so an Error there leaves the insert done but the row not added to
        // rows.
        s.adding = false;
        s.staged.clear();
        reread(conn, s, row);
        s.rows.push_back(std::move(row));
        // The new row sits at the end and becomes the current row.
        s.position = s.rows.size() - 1;
        return;
    }
    if (s.eof() || s.rows[s.position].deleted)
        throw Error(NoCurrentRow, QStringLiteral("No current row to update"));
    // Nothing staged: no statement runs and RowsChanged keeps its last value.
    if (s.staged.empty())
        return;
    const RecordsetColumn &t = tableOf(s);
    // The WHERE is built from the row's values before the staged ones are copied in below, so it
    // finds the row as it is on the server.
    RecordsetRow &row = s.rows[s.position];
    QByteArray sets;
    for (const auto &[i, v] : s.staged) {
        if (s.columns[i].table.isEmpty())
            continue;
        if (!sets.isEmpty())
            sets += ',';
        sets += quoteId(s.columns[i].orgName) + '=' + quoteValue(m, v);
    }
    // With only computed columns staged no UPDATE runs, yet their values are still copied into the
    // row below.
    if (!sets.isEmpty()) {
        conn.runWrite("UPDATE " + qualifiedTable(t) + " SET " + sets + " WHERE " + matchClause(m, s, row) + " LIMIT 1");
        s.rowsChanged = mysql_affected_rows(conn.handle());
        conn.noteChange(s.rowsChanged, 0);
    }
    for (const auto &[i, v] : s.staged)
        row.values[i] = v.isNull() ? std::nullopt : std::optional<QString>(v.text());
    s.staged.clear();
    reread(conn, s, row);
}

void Recordset::Delete() {
    auto &s = *state_;
    if (!s.open)
        throw Error(NotOpen, QStringLiteral("The recordset is closed"));
    if (s.eof() || s.rows[s.position].deleted)
        throw Error(NoCurrentRow, QStringLiteral("No current row to delete"));
    Connection &conn = *s.connection;
    MYSQL *m = conn.handle();
    const RecordsetColumn &t = tableOf(s);
    // LIMIT 1 keeps a table without a key from losing more than one of several identical rows.
    conn.runWrite("DELETE FROM " + qualifiedTable(t) + " WHERE " + matchClause(m, s, s.rows[s.position]) + " LIMIT 1");
    s.rowsChanged = mysql_affected_rows(conn.handle());
    conn.noteChange(s.rowsChanged, 0);
    // The row is only marked, so other rows keep their positions; until the next move Update and
    // Delete throw and Fields reads NULL.
    s.rows[s.position].deleted = true;
    s.staged.clear();
}

std::uint64_t Recordset::InsertId() const { return state_->insertId; }

std::uint64_t Recordset::RowsChanged() const { return state_->rowsChanged; }

} // namespace db
