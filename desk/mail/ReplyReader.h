// Splits received bytes into whole server replies ("250-a" CR LF "250 b" CR LF is one SMTP reply).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mail {

class ReplyReader {
public:
    // SMTP: a reply ends at the line whose fourth character is a blank or
    // that holds only its three-digit code. POP3: every line is a reply, but
    // for one that expectMultiLine announced: "+OK" and the lines up to ".".
    enum class Mode { Smtp, Pop3 };

    // Servers keep a reply line within 512 bytes with its CR LF; a whole
    // reply is bounded too, so a server cannot make us hold more.
    static constexpr qsizetype kMaxLine = 512;
    static constexpr qsizetype kMaxReply = 64 * 1024;

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    void clear();
    // POP3: the next reply may run over several lines (CAPA).
    void expectMultiLine() { m_multiLine = true; }
    // Adds received bytes; returns the replies completed by them, their lines
    // joined with CR LF, without the last line's CR LF. Each byte is looked at
    // once. Past a bound, nothing more is read until clear().
    QStringList feed(const QByteArray &bytes);
    // A line or a reply passed its bound.
    bool tooLong() const { return m_tooLong; }

private:
    static bool endsSmtpReply(const QString &line);
    void takeLine(const QString &line, QStringList &replies);

    Mode m_mode = Mode::Smtp;
    QByteArray m_pending;      // bytes after the last CR LF
    QStringList m_lines;       // lines of a reply not yet ended
    qsizetype m_replyBytes = 0;
    bool m_multiLine = false;
    bool m_tooLong = false;
};

} // namespace mail
