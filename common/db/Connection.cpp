// db::Connection: one logon to the MySQL server (MariaDB Connector/C).
#include "common/db/Connection.h"

#include "common/db/Error.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <mutex>

namespace db {
namespace {

// Known, lenient mode whatever the server's configuration says: values too
// long for their column are cut instead of refused, zero dates are fine, and
// backslash escapes stay on (the escaping relies on them).
constexpr const char *kInitCommand =
    "SET SESSION sql_mode='ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION'";

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

QString errorText(unsigned number, const char *message) {
    return QStringLiteral("MySQL error %1: %2").arg(number).arg(QString::fromUtf8(message));
}

} // namespace

// The library is set up by the first Open, not by the construction of a
// connection: the desk's default connection exists before main.
Connection::Connection() = default;

Connection::~Connection() { Close(); }

Connection &Connection::Default() {
    static Connection connection;
    return connection;
}

void Connection::Open(const QString &host, const QString &user, const QString &password,
                      const QString &database, unsigned port) {
    Close();
    initLibrary();
    MYSQL *m = mysql_init(nullptr);
    if (!m)
        throw Error(ConnectFailed, QStringLiteral("Out of memory"));
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const unsigned timeout = 10;
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(m, MYSQL_INIT_COMMAND, kInitCommand);
    const QByteArray h = host.toUtf8(), u = user.toUtf8(), p = password.toUtf8(), d = database.toUtf8();
    if (!mysql_real_connect(m, h.constData(), u.constData(), p.constData(),
                            database.isEmpty() ? nullptr : d.constData(), port, nullptr, 0)) {
        unsigned number = mysql_errno(m);
        // Over TCP a refused connection means no server there, as 2003 says.
        if (number == CR_CONNECTION_ERROR)
            number = CR_CONN_HOST_ERROR;
        const QString text = errorText(number, mysql_error(m));
        mysql_close(m);
        throw Error(ConnectFailed, text, number);
    }
    mysql_ = m;
    user_ = user;
    host_ = host;
    insertId_ = rowsChanged_ = 0;
}

void Connection::Close() {
    if (mysql_) {
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
}

MYSQL *Connection::handle() const {
    if (!mysql_)
        throw Error(NotOpen, QStringLiteral("The database connection is not open"));
    return mysql_;
}

void Connection::run(const QByteArray &sql) {
    MYSQL *m = handle();
    if (mysql_real_query(m, sql.constData(), sql.size()) != 0)
        throw Error(StatementFailed, errorText(mysql_errno(m), mysql_error(m)), mysql_errno(m));
}

void Connection::noteChange(std::uint64_t rows, std::uint64_t insertId) {
    rowsChanged_ = rows;
    if (insertId)
        insertId_ = insertId;
}

QByteArray Connection::Bind(const QString &sql, const Params &params) const {
    return bindParams(handle(), sql, params);
}

void Connection::SelectDB(const QString &name) {
    MYSQL *m = handle();
    if (mysql_select_db(m, name.toUtf8().constData()) != 0)
        throw Error(StatementFailed, errorText(mysql_errno(m), mysql_error(m)), mysql_errno(m));
}

std::uint64_t Connection::Execute(const QString &sql, const Params &params) {
    run(Bind(sql, params));
    MYSQL *m = mysql_;
    // A statement that returns rows anyway: drop them.
    if (MYSQL_RES *res = mysql_store_result(m)) {
        mysql_free_result(res);
        noteChange(0, 0);
    } else {
        const my_ulonglong rows = mysql_affected_rows(m);
        noteChange(rows == static_cast<my_ulonglong>(-1) ? 0 : rows, mysql_insert_id(m));
    }
    return rowsChanged_;
}

} // namespace db
