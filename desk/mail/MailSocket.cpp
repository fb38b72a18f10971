// Records the transport's signals as events and hands them on in order, from the loop or a wait.
#include "desk/mail/MailSocket.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace mail {

MailSocket::MailSocket(QObject *parent) : QObject(parent) {}

MailSocket::~MailSocket() = default;   // the transport drops its connection silently

void MailSocket::Connect()
{
    m_events.clear();
    ++m_generation;
    m_state = Connecting;
    if (!m_socket) {
        QString why;
        m_socket = LoadMailTransport(
            {[this] { record(Event::make(Event::Connected)); },
             [this] { readAvailable(); },
             [this] {
                 readAvailable();
                 record(Event::make(Event::Closed));
             },
             [this](int number, const QString &text) {
                 readAvailable();
                 record(Event::make(Event::Error, {}, number, 0, text));
             },
             [this](qint64 n) { record(Event::make(Event::Progress, {}, n, m_socket->bytesToWrite())); },
             [this](bool verified, const QString &detail) {
                 record(Event::make(Event::Encrypted, {}, verified, 0, detail));
             }},
            why);
        if (!m_socket) {
            record(Event::make(Event::Error, {}, 10050, 0, why));
            return;
        }
    }
    m_socket->connectToHost(RemoteHost, quint16(RemotePort));
}

void MailSocket::Close()
{
    if (m_socket)
        m_socket->abort();
    m_events.clear();
    ++m_generation;
    m_state = Closed;
}

void MailSocket::discardQueued()
{
    if (m_socket)
        m_socket->discardQueued();
}

bool MailSocket::SendData(const QByteArray &bytes)
{
    if (m_state != Connected || !m_socket)
        return false;
    // The connection may be gone before its close event has been delivered.
    return m_socket->write(bytes) == bytes.size();
}

void MailSocket::startTls(const QString &peerName)
{
    if (m_state == Connected && m_socket)
        m_socket->startClientEncryption(peerName);
}

qint64 MailSocket::bytesQueued() const { return m_socket ? m_socket->bytesToWrite() : 0; }

qint64 MailSocket::bytesInSystem() const { return m_socket ? m_socket->bytesUnacknowledged() : 0; }

QString MailSocket::localAddress() const { return m_socket ? m_socket->localAddress() : QString(); }

void MailSocket::readAvailable()
{
    if (m_socket && m_socket->bytesAvailable() > 0)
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
        // The handler has judged the end; the transport holds it no longer.
        if (m_state == Closing && m_socket)
            m_socket->abort();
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
    case Event::Encrypted:
        if (m_handlers.encrypted)
            m_handlers.encrypted(e.a != 0, e.text);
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
        if (loop.exec() < 0)
            waitWithoutLoop(ms);
        m_wait = outer;
        readAvailable();
    }
    deliverAll();
}

void MailSocket::waitWithoutLoop(int ms)
{
    // Once the program has been told to end, no new event loop runs: wait on
    // the dispatcher itself, so that the send goes on without spinning.
    QDeadlineTimer deadline(ms);
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    while (m_events.empty() && !deadline.hasExpired())
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace mail
