// The mail class's socket: the socket control's states and events over a TCP transport.
#pragma once

#include "desk/mail/MailTransport.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QEventLoop;

#include <deque>
#include <functional>
#include <memory>

namespace mail {

class MailSocket : public QObject {
    Q_OBJECT
public:
    // The socket control's State values that the dialogue reads.
    enum State { Closed = 0, Connecting = 6, Connected = 7, Closing = 8, Error = 9 };

    // Handlers run from the event loop or from a wait, one event at a time, in
    // the order the events happened; State follows the delivered events.
    struct Handlers {
        std::function<void()> connected;
        std::function<void()> closed;
        std::function<void(const QByteArray &)> dataArrival;
        std::function<void(int number, const QString &description)> error;
        std::function<void(qint64 sent, qint64 remaining)> sendProgress;
        std::function<void(bool verified, const QString &detail)> encrypted;
    };

    explicit MailSocket(QObject *parent = nullptr);
    ~MailSocket() override;

    void setHandlers(Handlers h) { m_handlers = std::move(h); }
    int state() const { return m_state; }
    QString RemoteHost;
    int RemotePort = 0;

    void Connect();
    void Close();
    // Close() then resets the connection: nothing still queued reaches the server.
    void discardQueued();
    // False when the connection is not open or the bytes cannot be queued.
    bool SendData(const QByteArray &bytes);
    QString localAddress() const;
    // Bytes written but not yet handed to the system.
    qint64 bytesQueued() const;
    // Bytes handed to the system that the server has not yet acknowledged.
    qint64 bytesInSystem() const;
    // TLS on the open connection; the encrypted handler or an error follows.
    void startTls(const QString &peerName);

    // Runs pending events and waits at most ms for the next socket event;
    // returns as soon as one has been delivered.
    void pump(int ms);

private:
    // pump's wait when the program is ending and no event loop can run.
    void waitWithoutLoop(int ms);

    struct Event {
        enum Kind { Connected, Closed, Data, Error, Progress, Encrypted } kind;
        QByteArray data;
        qint64 a = 0, b = 0;
        QString text;
        static Event make(Kind k, QByteArray data = {}, qint64 a = 0, qint64 b = 0, QString text = {})
        {
            return Event{k, std::move(data), a, b, std::move(text)};
        }
    };
    void record(Event e);
    void readAvailable();
    void deliverAll();
    void deliver(const Event &e);

    // Made at the first connection: the network code loads only then.
    std::unique_ptr<MailTransport> m_socket;
    Handlers m_handlers;
    int m_state = Closed;
    std::deque<Event> m_events;
    bool m_drainPosted = false;
    QEventLoop *m_wait = nullptr;   // the wait in progress, woken by each event
    quint64 m_generation = 0;   // events of an earlier connection are dropped
};

} // namespace mail
