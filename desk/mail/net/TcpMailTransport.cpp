// The mail transport module: a TCP socket that can start TLS, with the socket control's error numbers and texts.
#include "desk/mail/MailTransport.h"

#include <QHostAddress>
#include <QSignalBlocker>
#include <QSslSocket>
#include <QStringList>

#include <type_traits>

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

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
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return {10050, QStringLiteral("TLS handshake failed: ") + fallback};
    default:
        return {10050, fallback};
    }
}

class TcpMailTransport final : public mail::MailTransport {
public:
    explicit TcpMailTransport(Events events) : m_events(std::move(events))
    {
        QObject::connect(&m_socket, &QSslSocket::connected, &m_socket, [this] {
            watch();
            m_events.connected();
        });
        QObject::connect(&m_socket, &QSslSocket::readyRead, &m_socket, [this] { m_events.readyRead(); });
        QObject::connect(&m_socket, &QSslSocket::disconnected, &m_socket, [this] {
            m_ended = true;
            m_events.disconnected();
        });
        QObject::connect(&m_socket, &QSslSocket::errorOccurred, &m_socket, [this](QAbstractSocket::SocketError e) {
            m_ended = true;
            if (e == QAbstractSocket::RemoteHostClosedError)
                return;   // a close, which disconnected reports
            const auto [number, text] = describe(e, m_socket.errorString());
            m_events.error(number, text);
        });
        // Progress is what reached the system: inside TLS the plain bytes
        // are only handed to the cipher, so its records count there.
        QObject::connect(&m_socket, &QSslSocket::bytesWritten, &m_socket, [this](qint64 n) {
            noteQueued();
            if (m_socket.mode() == QSslSocket::UnencryptedMode)
                m_events.bytesWritten(n);
        });
        QObject::connect(&m_socket, &QSslSocket::encryptedBytesWritten, &m_socket, [this](qint64 n) {
            noteQueued();
            m_events.bytesWritten(n);
        });
        // Opportunistic TLS as mail transfer does it: a certificate that
        // cannot be verified is noted, never a reason to refuse the server.
        QObject::connect(&m_socket, &QSslSocket::sslErrors, &m_socket, [this](const QList<QSslError> &errors) {
            for (const QSslError &e : errors)
                m_sslErrors << e.errorString();
            m_socket.ignoreSslErrors();
        });
        QObject::connect(&m_socket, &QSslSocket::encrypted, &m_socket, [this] {
            m_sslErrors.removeDuplicates();
            m_events.encrypted(m_sslErrors.isEmpty(), m_sslErrors.join(QStringLiteral("; ")));
        });
    }
    ~TcpMailTransport() override { abort(); }

    void connectToHost(const QString &host, quint16 port) override
    {
        unwatch();
        m_socket.connectToHost(host, port);
    }
    void abort() override
    {
        const QSignalBlocker block(&m_socket);
        m_socket.abort();
        unwatch();
    }
    void discardQueued() override
    {
        // A close hands what is queued on; a reset drops it.
        const linger reset{1, 0};
        if (m_watch >= 0)
            ::setsockopt(m_watch, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    qint64 write(const QByteArray &bytes) override
    {
        const qint64 queued = m_socket.write(bytes);
        if (queued == bytes.size())
            m_socket.flush();
        noteQueued();
        return queued;
    }
    qint64 bytesAvailable() const override { return m_socket.bytesAvailable(); }
    QByteArray readAll() override { return m_socket.readAll(); }
    qint64 bytesToWrite() const override { return m_ended ? m_queuedAtEnd : queuedNow(); }
    qint64 bytesUnacknowledged() const override
    {
        // The system keeps the count of a reset connection as it stood.
        int held = 0;
        if (m_watch < 0 || ::ioctl(m_watch, SIOCOUTQ, &held) != 0)
            return 0;
        return held;
    }
    QString localAddress() const override { return m_socket.localAddress().toString(); }
    void startClientEncryption(const QString &peerName) override
    {
        m_sslErrors.clear();
        m_socket.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket.setPeerVerifyName(peerName);
        m_socket.startClientEncryption();
    }

private:
    qint64 queuedNow() const
    {
        if (m_socket.mode() == QSslSocket::UnencryptedMode)
            return m_socket.bytesToWrite();
        return m_socket.bytesToWrite() + m_socket.encryptedBytesToWrite();
    }
    // The queue only shrinks by what is written, so what it held at the last
    // write is what it held when the connection ended, which Qt then drops.
    void noteQueued()
    {
        if (!m_ended)
            m_queuedAtEnd = queuedNow();
    }
    // Qt closes its descriptor before it reports the end; a second one keeps
    // the system's count of what the server never acknowledged readable
    // until the connection is dropped.
    void watch()
    {
        unwatch();
        const qintptr fd = m_socket.socketDescriptor();
        if (fd >= 0)
            m_watch = ::fcntl(int(fd), F_DUPFD_CLOEXEC, 0);
    }
    void unwatch()
    {
        if (m_watch >= 0)
            ::close(m_watch);
        m_watch = -1;
        m_ended = false;
        m_queuedAtEnd = 0;
    }

    Events m_events;
    QSslSocket m_socket;
    QStringList m_sslErrors;   // of the handshake in progress
    int m_watch = -1;
    bool m_ended = false;
    qint64 m_queuedAtEnd = 0;
};

} // namespace

extern "C" Q_DECL_EXPORT mail::MailTransport *ardena_new_mail_transport(mail::MailTransport::Events events)
{
    return new TcpMailTransport(std::move(events));
}
static_assert(std::is_same_v<decltype(&ardena_new_mail_transport), mail::MailTransportFactory>);
