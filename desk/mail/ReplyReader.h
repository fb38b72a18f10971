// Splits received bytes into whole server replies ("250-a" CR LF "250 b" CR LF is one SMTP reply).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mail {

class ReplyReader {
public:
    // SMTP: a reply ends at the line whose fourth character is a blank or
    // that holds only its three-digit code. POP3: every line is a reply.
    enum class Mode { Smtp, Pop3 };

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    void clear();
    // Adds received bytes; returns the replies completed by them, their lines
    // joined with CR LF, without the last line's CR LF.
    QStringList feed(const QByteArray &bytes);

private:
    static bool endsSmtpReply(const QString &line);

    Mode m_mode = Mode::Smtp;
    QByteArray m_pending;      // bytes after the last CR LF
    QStringList m_lines;       // lines of an SMTP reply not yet ended
};

} // namespace mail
