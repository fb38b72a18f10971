// Where a composed message goes: the SMTP dialogue's socket, or a buffer.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mime {

// The dialogue (clsSendMail::Send) implements this to stream the message
// between "354" and the final ".". Every call happens on the caller's thread.
class MimeSink {
public:
    virtual ~MimeSink() = default;
    // One piece of the message; false when the connection is no longer open
    // (the writer then fails the message with "Socket not Open").
    virtual bool sendData(const QByteArray &bytes) = 0;
    // One Base64 chunk (at most 11400 file bytes) of an attachment. The
    // dialogue clears ChunkAcked before it and waits up to 2 s for it after.
    virtual bool sendChunk(const QByteArray &bytes) { return sendData(bytes); }
    // The "Sending Attachment, ..." texts.
    virtual void status(const QString &) {}
    // Every 50 uuencoded lines.
    virtual void pumpEvents() {}
    // After each attachment: the queue throttle; false ends the message.
    virtual bool attachmentSent() { return true; }
    // The dialogue has failed meanwhile: nothing more is written.
    virtual bool aborted() const { return false; }
    // A failure while writing (a file that cannot be read, a closed socket):
    // AddError(description), ReportFailure, Aborted. Called at most once.
    virtual void fail(const QString &description) = 0;
};

// Collects the message in memory; for tests and for callers without a socket.
class MimeBufferSink : public MimeSink {
public:
    bool sendData(const QByteArray &bytes) override
    {
        data += bytes;
        return true;
    }
    void status(const QString &text) override { statusTexts << text; }
    void fail(const QString &description) override { failure = description; }
    bool aborted() const override { return !failure.isEmpty(); }

    QByteArray data;
    QStringList statusTexts;
    QString failure;
};

} // namespace mime
