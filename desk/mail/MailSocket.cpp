// Records the QTcpSocket's signals as events and hands them on in order, from the loop or a wait.
#include "desk/mail/MailSocket.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QSignalBlocker>
#include <QTimer>

namespace mail {

namespace {

// Windows Sockets numbers and the socket control's texts for the usual failures.
std::pair<int, QString> describe(QAbstractSocket::SocketError e, const QString &fallback)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return {10061, QStringLiteral("Connection is forcefully rejected")};
    case QAbstractSocket::HostNotFoundError:
        return {11001, QStringLiteral("Authoritative answer: Host not found")};
    case QAbstractSocket::SocketTimeoutError:
        return {10060, QStringLiteral("Connection timed out")};
    case QAbstractSocket::NetworkError:
        return {10053, QStringLiteral("Connection is aborted due to timeout or other failure")};
    default:
        return {10050, fallback};
    }
}

} // namespace

MailSocket::MailSocket(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, [this] { record(Event::make(Event::Connected)); });
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { readAvailable(); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        readAvailable();
        record(Event::make(Event::Closed));
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            return;   // a close, which disconnected reports
        readAvailable();
        const auto [number, text] = describe(e, m_socket->errorString());
        record(Event::make(Event::Error, {}, number, 0, text));
    });
    connect(m_socket, &QTcpSocket::bytesWritten, this,
            [this](qint64 n) { record(Event::make(Event::Progress, {}, n, m_socket->bytesToWrite())); });
}

MailSocket::~MailSocket()
{
    const QSignalBlocker block(m_socket);
    m_socket->abort();
}

void MailSocket::Connect()
{
    m_events.clear();
    ++m_generation;
    m_state = Connecting;
    m_socket->connectToHost(RemoteHost, quint16(RemotePort));
}

void MailSocket::Close()
{
    {
        const QSignalBlocker block(m_socket);
        m_socket->abort();
    }
    m_events.clear();
    ++m_generation;
    m_state = Closed;
}

bool MailSocket::SendData(const QByteArray &bytes)
{
    if (m_state != Connected)
        return false;
    // The connection may be gone before its close event has been delivered.
    if (m_socket->write(bytes) != bytes.size())
        return false;
    m_socket->flush();
    return true;
}

QString MailSocket::localAddress() const { return m_socket->localAddress().toString(); }

void MailSocket::readAvailable()
{
    if (m_socket->bytesAvailable() > 0)
        record(Event::make(Event::Data, m_socket->readAll()));
}

void MailSocket::record(Event e)
{
    m_events.push_back(std::move(e));
    if (m_wait)
        m_wait->quit();
    if (!m_drainPosted) {
        m_drainPosted = true;
        QMetaObject::invokeMethod(this, [this] {
            m_drainPosted = false;
            deliverAll();
        }, Qt::QueuedConnection);
    }
}

void MailSocket::deliverAll()
{
    const quint64 generation = m_generation;
    while (!m_events.empty() && generation == m_generation) {
        const Event e = std::move(m_events.front());
        m_events.pop_front();
        deliver(e);
    }
}

void MailSocket::deliver(const Event &e)
{
    switch (e.kind) {
    case Event::Connected:
        m_state = Connected;
        if (m_handlers.connected)
            m_handlers.connected();
        break;
    case Event::Closed:
        m_state = Closing;
        if (m_handlers.closed)
            m_handlers.closed();
        break;
    case Event::Data:
        if (m_handlers.dataArrival)
            m_handlers.dataArrival(e.data);
        break;
    case Event::Error:
        m_state = Error;
        if (m_handlers.error)
            m_handlers.error(int(e.a), e.text);
        break;
    case Event::Progress:
        if (m_handlers.sendProgress)
            m_handlers.sendProgress(e.a, e.b);
        break;
    }
}

void MailSocket::pump(int ms)
{
    // Qt does not signal again while one of its handlers runs, so look ourselves.
    readAvailable();
    if (m_events.empty()) {
        QEventLoop loop;
        QEventLoop *outer = m_wait;
        m_wait = &loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        m_wait = outer;
        readAvailable();
    }
    deliverAll();
}

} // namespace mail
