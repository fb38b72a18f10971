// db::Connection: one logon to the MySQL server (MariaDB Connector/C).
#include "common/db/Connection.h"

#include "common/db/Error.h"
#include "common/db/Recordset.h"
#include "common/db/ServerWait.h"

#include <QCryptographicHash>

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace db {
namespace {

// Known, lenient mode whatever the server's configuration says: values too
// long for their column are cut instead of refused, zero dates are fine, and
// backslash escapes stay on (the escaping relies on them). The server
// reports every change of the current database, so that a new logon can
// select it again.
constexpr const char *kInitCommand =
    "SET SESSION sql_mode='ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION', "
    "session_track_schema=ON";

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

namespace {

// A connection made with this desk's options; throws Error(ConnectFailed).
MYSQL *logOn(const QString &host, const QString &user, const QString &password, const QString &database,
             unsigned port) {
    initLibrary();
    MYSQL *m = mysql_init(nullptr);
    if (!m)
        throw Error(ConnectFailed, QStringLiteral("Out of memory"));
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const unsigned timeout = Connection::LogonLimitMs / 1000;
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(m, MYSQL_INIT_COMMAND, kInitCommand);
    int (*wait)(my_socket, my_bool, int) = [](my_socket s, my_bool forRead, int ms) {
        return WaitForServer(s, forRead, ms);
    };
    mysql_optionsv(m, MARIADB_OPT_IO_WAIT, wait);
    const QByteArray h = host.toUtf8(), u = user.toUtf8(), p = password.toUtf8(), d = database.toUtf8();
    ServerWaitScope limit(Connection::LogonLimitMs, Connection::LogonLimitMs, ServerWaitScope::OwnLimit);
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
    return m;
}

// The server went away or the connection broke: logging on again may help.
bool connectionLost(unsigned number) { return number == CR_SERVER_GONE_ERROR || number == CR_SERVER_LOST; }

Error statementError(MYSQL *m) {
    return Error(StatementFailed, errorText(mysql_errno(m), mysql_error(m)), mysql_errno(m));
}

} // namespace

namespace {

long long steadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Error givenUp() {
    return Error(GivenUp, QStringLiteral("The statement was given up before the server answered"));
}

} // namespace

void Connection::Open(const QString &host, const QString &user, const QString &password,
                      const QString &database, unsigned port) {
    Close();
    WaitWatchScope watch(whileWaiting_, gaveUp_);
    try {
        mysql_ = logOn(host, user, password, database, port);
        startedMs_ = steadyNowMs();
    } catch (const Error &) {
        if (gaveUp_)
            throw givenUp();
        throw;
    }
    selected_ = !database.isEmpty();
    user_ = user;
    host_ = host;
    password_ = password;
    database_ = database;
    port_ = port;
    insertId_ = rowsChanged_ = 0;
}

void Connection::OpenLike(const Connection &other) {
    const QString host = other.host_, user = other.user_, password = other.password_, database = other.database_;
    Open(host, user, password, database, other.port_);
}

void Connection::Close() {
    if (mysql_) {
        bool unused = false;
        const WhileWaiting nothing; // the goodbye runs nothing of an outer wait
        WaitWatchScope quiet(nothing, unused);
        ServerWaitScope briefly(LogonLimitMs, LogonLimitMs);
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
    lost_ = false;
    password_.clear();
}

MYSQL *Connection::handle() const {
    if (!mysql_)
        throw Error(NotOpen, QStringLiteral("The database connection is not open"));
    return mysql_;
}

bool Connection::inTransaction() const { return mysql_ && (mysql_->server_status & SERVER_STATUS_IN_TRANS); }

void Connection::reconnect() {
    lost_ = true; // until the new logon stands
    MYSQL *fresh = nullptr;
    try {
        fresh = logOn(host_, user_, password_, database_, port_);
    } catch (const Error &) {
        if (gaveUp_)
            throw givenUp();
        throw;
    }
    mysql_close(mysql_);
    mysql_ = fresh;
    startedMs_ = steadyNowMs();
    selected_ = !database_.isEmpty();
    lost_ = false;
}

void Connection::makeReady(bool forWrite) {
    MYSQL *m = handle();
    if (lost_) {
        reconnect();
        return;
    }
    // A transaction does not survive a new logon: its statements fail instead.
    if (!forWrite || inTransaction())
        return;
    if (mysql_ping(m) != 0) {
        if (!connectionLost(mysql_errno(m)) || gaveUp_)
            throw failure(m);
        reconnect();
    }
}

Error Connection::failure(MYSQL *m) {
    if (!gaveUp_)
        return statementError(m);
    cutOff();
    return givenUp();
}

void Connection::cutOff() {
    lost_ = true;
    selected_ = false;
    if (!mysql_)
        return;
    // An unconnected socket takes the number of the connection's own, so
    // that the library's next read fails at once (and its own close later
    // closes the stand-in) while the server sees the end.
    const int socket = static_cast<int>(mysql_get_socket(mysql_));
    const int standIn = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket >= 0 && standIn >= 0)
        ::dup2(standIn, socket);
    if (standIn >= 0)
        ::close(standIn);
    // A query the server is still running goes on until it is told.
    KillConnectionLater(mysql_thread_id(mysql_), sent_);
}

MYSQL_RES *Connection::runRead(const QByteArray &sql) {
    WaitWatchScope watch(whileWaiting_, gaveUp_);
    ServerWaitScope limit(statementLimitMs_, statementLimitMs_);
    makeReady(false);
    const bool mayRepeat = !inTransaction();
    for (int attempt = 0;; ++attempt) {
        MYSQL *m = mysql_;
        sent_ = sql;
        if (mysql_real_query(m, sql.constData(), sql.size()) == 0) {
            MYSQL_RES *res = mysql_store_result(m);
            if (res)
                return res;
            if (mysql_field_count(m) == 0) {
                noteDatabase(); // "use" as a read
                return nullptr;
            }
        }
        selected_ = false;
        if (!connectionLost(mysql_errno(m)) || gaveUp_)
            throw failure(m);
        // A server that stayed silent for the whole limit would not answer a
        // second try either: only a connection found broken is made again.
        if (attempt > 0 || !mayRepeat || ServerWaitScope::TimeIsUp()) {
            lost_ = true;
            throw statementError(m);
        }
        reconnect();
    }
}

void Connection::runWrite(const QByteArray &sql) {
    WaitWatchScope watch(whileWaiting_, gaveUp_);
    ServerWaitScope limit(statementLimitMs_, statementLimitMs_);
    makeReady(true);
    MYSQL *m = mysql_;
    sent_ = sql;
    if (mysql_real_query(m, sql.constData(), sql.size()) != 0) {
        // It may have been carried out: the caller hears of it, the next statement logs on again.
        lost_ = connectionLost(mysql_errno(m));
        throw failure(m);
    }
    if (mysql_field_count(m) == 0) // an OK answer, which tells of a new database
        noteDatabase();             // ("use", "drop database")
}

void Connection::noteDatabase() {
    if (!(mysql_->server_capabilities & CLIENT_SESSION_TRACKING)) {
        selected_ = false; // a server that does not say: it may have changed
        return;
    }
    const char *name = nullptr;
    size_t length = 0;
    if (mysql_session_track_get_first(mysql_, SESSION_TRACK_SCHEMA, &name, &length) == 0) {
        database_ = QString::fromUtf8(name, static_cast<qsizetype>(length));
        selected_ = true;
    }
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
    WaitWatchScope watch(whileWaiting_, gaveUp_);
    ServerWaitScope limit(statementLimitMs_, statementLimitMs_);
    makeReady(false);
    // The desk selects the same database for query after query: nothing to
    // ask the server while nothing since can have changed it.
    if (selected_ && name == database_)
        return;
    if (mysql_select_db(mysql_, name.toUtf8().constData()) == 0) {
        database_ = name;
        selected_ = true;
        return;
    }
    selected_ = false;
    const bool lost = connectionLost(mysql_errno(mysql_));
    if (!lost || inTransaction() || ServerWaitScope::TimeIsUp() || gaveUp_) {
        lost_ = lost;
        throw failure(mysql_);
    }
    database_ = name; // the new logon selects it
    reconnect();
}

std::uint64_t Connection::Execute(const QString &sql, const Params &params) {
    WaitWatchScope watch(whileWaiting_, gaveUp_);
    ServerWaitScope limit(statementLimitMs_, statementLimitMs_);
    runWrite(Bind(sql, params));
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

std::uint64_t Connection::ServerConnectionId() const { return mysql_ ? mysql_thread_id(mysql_) : 0; }

bool Connection::KillConnection(std::uint64_t id, int waitMs, long long startedMs) {
    if (id == 0)
        return false;
    // Whether the server restarted comes first: a restarted server may have
    // handed the old number to this very logon.
    if (startedMs > 0) {
        // The server's uptime counts whole seconds: a start found later than
        // the session's by more than one is a restart since. The clock is
        // read before asking, so that a slow answer never makes it look so.
        const long long askedMs = steadyNowMs();
        MYSQL_RES *res = runRead(QByteArrayLiteral("select variable_value from information_schema.global_status "
                                                   "where variable_name='UPTIME'"));
        MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr;
        const long long uptimeMs = row && row[0] ? std::atoll(row[0]) * 1000 : -1;
        if (res)
            mysql_free_result(res);
        if (uptimeMs >= 0 && askedMs - uptimeMs > startedMs + 1000)
            return true;
    }
    // The server never gives a live session's number to a new logon: when
    // this one has it, the session meant has ended (nothing to kill, least
    // of all this one).
    if (id == ServerConnectionId())
        return true;
    try {
        Execute(QStringLiteral("kill connection ") + QString::number(id));
    } catch (const Error &e) {
        if (e.serverErrno() != ER_NO_SUCH_THREAD) // gone already
            throw;
    }
    // KILL only marks the session; it ends when the server next looks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    const QByteArray listed = Bind(QStringLiteral("select count(*) from information_schema.processlist where ID=?"),
                                   {id});
    for (;;) {
        MYSQL_RES *res = runRead(listed);
        MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr;
        const bool gone = row && row[0] && std::strcmp(row[0], "0") == 0;
        if (res)
            mysql_free_result(res);
        if (gone)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Connection::KillConnectionLater(std::uint64_t id, const QByteArray &statement) const {
    if (id == 0)
        return;
    // The session is known by what it runs: its number alone may be another
    // logon's on a restarted server. The start of the statement is enough,
    // up to a character the server's list cannot show (it shows "?"); it is
    // compared by its hash, so that the list shows no copy of it.
    QString runs = QString::fromUtf8(statement.left(1000));
    const auto outside = std::find_if(runs.begin(), runs.end(), [](QChar c) { return c.isSurrogate(); });
    runs.truncate(outside - runs.begin());
    if (runs.isEmpty())
        return;
    const qsizetype length = runs.size();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(runs.toUtf8(), QCryptographicHash::Md5).toHex());
    std::thread([host = host_, user = user_, password = password_, port = port_, id, length, hash] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LongStatementLimitMs);
        do {
            try {
                Connection killer;
                killer.Open(host, user, password, QString(), port);
                Recordset still;
                still.Open(QStringLiteral("select count(*) as n from information_schema.processlist "
                                          "where ID=? and md5(left(convert(INFO using utf8mb4), ?))=?"),
                           killer, {id, length, hash});
                if (still.Fields(QStringLiteral("n")).Value() != QLatin1String("0"))
                    killer.KillConnection(id, 0);
                return;
            } catch (const Error &) {
                std::this_thread::sleep_for(std::chrono::seconds(1)); // not yet: try again
            }
        } while (std::chrono::steady_clock::now() < until);
    }).detach();
}

void Connection::ChangePassword(const QString &newPassword) {
    // The session that will carry the statement: log on again first if need be.
    {
        ServerWaitScope limit(statementLimitMs_);
        makeReady(true);
    }
    const std::uint64_t session = ServerConnectionId();
    try {
        Execute(QStringLiteral("set password=password(?)"), {newPassword});
    } catch (const Error &e) {
        if (!e.LostConnection() || e.NotSent() || !passwordTook(session, newPassword))
            throw;
    }
    password_ = newPassword;
}

namespace {

Error outcomeUnknown(const QString &why) {
    return Error(OutcomeUnknown, QStringLiteral("The server's answer was lost and could not be confirmed: ") + why);
}

} // namespace

bool Connection::passwordTook(std::uint64_t session, const QString &newPassword) {
    const long long started = startedMs_; // the session's, as no logon came since
    // The old session may still carry the change out: end it first, from a
    // logon with whichever password holds now.
    Connection probe;
    try {
        probe.Open(host_, user_, password_, QString(), port_);
    } catch (const Error &old) {
        if (old.serverErrno() != ER_ACCESS_DENIED_ERROR)
            throw outcomeUnknown(old.description());
        try {
            probe.Open(host_, user_, newPassword, QString(), port_);
        } catch (const Error &e) {
            throw outcomeUnknown(e.description());
        }
        try {
            probe.KillConnection(session, LogonLimitMs, started);
        } catch (const Error &) {
            // The new password is in force whatever the old session still does.
        }
        return true;
    }
    try {
        if (!probe.KillConnection(session, LogonLimitMs, started))
            throw outcomeUnknown(QStringLiteral("the old session did not end"));
        Connection check;
        check.Open(host_, user_, newPassword, QString(), port_);
        return true;
    } catch (const Error &e) {
        if (e.number() == OutcomeUnknown)
            throw;
        if (e.serverErrno() == ER_ACCESS_DENIED_ERROR)
            return false;
        throw outcomeUnknown(e.description());
    }
}

} // namespace db
