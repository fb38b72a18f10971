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
    // Adds received bytes; next() hands out the replies they complete.
    void append(const QByteArray &bytes);
    // The next whole reply, its lines joined with CR LF, without the last
    // line's CR LF; false when no whole reply is left. Replies are cut one by
    // one, so a flood costs only what the caller takes of it. Past a bound,
    // nothing more is read until clear().
    bool next(QString &reply);
    // append, then every reply now whole.
    QStringList feed(const QByteArray &bytes);
    // A line or a reply passed its bound.
    bool tooLong() const { return m_tooLong; }

private:
    static bool endsSmtpReply(const QString &line);
    // True when the line ends a reply, which is then in reply.
    bool takeLine(const QString &line, QString &reply);
    void overflow();

    Mode m_mode = Mode::Smtp;
    QByteArray m_pending;      // received bytes not yet cut into lines, from m_start
    qsizetype m_start = 0;
    qsizetype m_scan = 0;      // where the search for the next CR LF goes on
    QStringList m_lines;       // lines of a reply not yet ended
    qsizetype m_replyBytes = 0;
    bool m_multiLine = false;
    bool m_tooLong = false;
};

} // namespace mail
