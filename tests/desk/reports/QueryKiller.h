// QueryKiller: an administrator's KILL QUERY from a connection of its own, on the statement a report is running.
#pragma once

#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "tests/support/TestDatabase.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace test {

// Waits until ready() holds and a statement whose text is like the pattern
// runs on another connection, then kills that statement. Everything runs on
// a thread of its own, so the report may wait on the server meanwhile.
class QueryKiller {
public:
    explicit QueryKiller(QString like, std::function<bool()> ready = [] { return true; })
        : m_thread([this, like = std::move(like), ready = std::move(ready)] { run(like, ready); })
    {
    }
    ~QueryKiller() { Finish(); }
    QueryKiller(const QueryKiller &) = delete;
    QueryKiller &operator=(const QueryKiller &) = delete;

    // Whether it has killed the statement by now.
    bool Killed() const { return m_killed; }
    // Stops looking (a kill under way is completed first); true when it killed.
    bool Finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_killed;
    }

private:
    void run(const QString &like, const std::function<bool()> &ready)
    {
        db::Connection admin;
        TestDatabase::connectRoot(admin);
        while (!m_stop) {
            if (ready()) {
                db::Recordset rs;
                rs.Open(QStringLiteral("select ID from information_schema.processlist "
                                       "where ID <> connection_id() and COMMAND = 'Query' and INFO like ?"),
                        admin, {like});
                if (!rs.Eof()) {
                    admin.Execute(QStringLiteral("kill query ") + rs.Fields(QStringLiteral("ID")).Value());
                    m_killed = true;
                    return;
                }
            }
            QThread::msleep(10);
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_killed{false};
    std::thread m_thread; // last: starts once the rest is made
};

} // namespace test
