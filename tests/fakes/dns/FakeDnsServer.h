// Scripted DNS responder on UDP: answers each query as its script says, counts queries.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace fakes {

class FakeDnsServer {
public:
    struct Reply {
        QByteArray bytes;
        bool fromOtherPort = false;   // sent from a second socket
    };
    using Script = std::function<QList<Reply>(const QByteArray &query)>;

    // Binds address:0 (a free port) and serves until destroyed.
    FakeDnsServer(const QString &address, Script script);
    ~FakeDnsServer();

    int port() const { return m_port; }
    int queries() const { return m_queries; }

    // The response to the query with MX records (exchange, preference).
    // compressed: exchanges are "<first label>" + a pointer to the question name.
    static QByteArray mxAnswer(const QByteArray &query, const QList<std::pair<QString, int>> &records,
                               bool compressed = false);
    // A response whose one MX record's exchange name points at itself.
    static QByteArray pointerLoopAnswer(const QByteArray &query);
    // Replaces the id of a response.
    static QByteArray withId(QByteArray reply, quint16 id);

private:
    void serve();

    Script m_script;
    int m_fd = -1;
    int m_otherFd = -1;
    int m_port = 0;
    std::atomic<int> m_queries{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace fakes
