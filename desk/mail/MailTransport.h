// The byte stream under the mail class's socket, built in a module of its own.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace mail {

// The TCP connection of a MailSocket. Its code and the network library it
// needs live in a module that is loaded when the first connection is made,
// so that a desk which never sends loads neither.
class MailTransport {
public:
    struct Events {
        std::function<void()> connected;
        std::function<void()> readyRead;
        std::function<void()> disconnected;
        // A failure other than the peer's close, as a Windows Sockets number and text.
        std::function<void(int number, const QString &text)> error;
        // Bytes handed to the system (inside TLS: bytes of its records).
        std::function<void(qint64 written)> bytesWritten;
        // TLS is up; verified: the certificate chain and name were checked,
        // else detail says why not (the connection is used all the same).
        std::function<void(bool verified, const QString &detail)> encrypted;
    };

    virtual ~MailTransport() = default;
    virtual void connectToHost(const QString &host, quint16 port) = 0;
    // Drops the connection without raising any event.
    virtual void abort() = 0;
    // The next abort() resets the connection: what is still queued for the
    // peer, in the program or in the system, never reaches it.
    virtual void discardQueued() = 0;
    // Queues the bytes; the number queued, or -1.
    virtual qint64 write(const QByteArray &bytes) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    // Bytes queued in the program, TLS records included. Once the connection
    // has ended, until abort() or the next connection: as they stood at its end.
    virtual qint64 bytesToWrite() const = 0;
    // Bytes handed to the system that the peer has not yet acknowledged; the
    // same after the end.
    virtual qint64 bytesUnacknowledged() const = 0;
    virtual QString localAddress() const = 0;
    // Starts TLS on the open connection (after STARTTLS or STLS), checking
    // the certificate against peerName; a failed handshake is an error event.
    virtual void startClientEncryption(const QString &peerName) = 0;
};

// The module's entry: a new transport reporting to events.
using MailTransportFactory = MailTransport *(*)(MailTransport::Events events);
inline constexpr char mailTransportModule[] = "ardena_mailnet";
inline constexpr char mailTransportFactory[] = "ardena_new_mail_transport";

// A transport from the module; nullptr with the reason in error when it cannot be loaded.
std::unique_ptr<MailTransport> LoadMailTransport(MailTransport::Events events, QString &error);

} // namespace mail
