// Line assembly of SMTP and POP3 replies, whatever pieces the bytes arrive in.
#include "desk/mail/ReplyReader.h"

#include "platform/AnsiCodePage.h"

namespace mail {

void ReplyReader::clear()
{
    m_pending.clear();
    m_lines.clear();
    m_replyBytes = 0;
    m_multiLine = false;
    m_tooLong = false;
}

bool ReplyReader::endsSmtpReply(const QString &line)
{
    if (line.size() == 3)
        return line[0].isDigit() && line[1].isDigit() && line[2].isDigit();
    return line.size() >= 4 && line[3] == u' ';
}

void ReplyReader::takeLine(const QString &line, QStringList &replies)
{
    if (m_mode == Mode::Pop3 && m_lines.isEmpty()) {
        if (!(m_multiLine && line.startsWith(u"+OK"))) {
            m_multiLine = false;
            m_replyBytes = 0;
            replies << line;
            return;
        }
        m_lines << line;
        return;
    }
    m_lines << line;
    const bool ends = m_mode == Mode::Smtp ? endsSmtpReply(line) : line == u".";
    if (ends) {
        replies << m_lines.join(QStringLiteral("\r\n"));
        m_lines.clear();
        m_replyBytes = 0;
        m_multiLine = false;
    }
}

QStringList ReplyReader::feed(const QByteArray &bytes)
{
    QStringList replies;
    if (m_tooLong)
        return replies;
    // Only the new bytes are searched: a CR at the end of the last piece may
    // pair with an LF at the start of this one.
    qsizetype from = std::max<qsizetype>(0, m_pending.size() - 1);
    m_pending += bytes;
    qsizetype start = 0, at;
    while ((at = m_pending.indexOf("\r\n", std::max(from, start))) >= 0) {
        m_replyBytes += at + 2 - start;
        if (at + 2 - start > kMaxLine || m_replyBytes > kMaxReply)
            break;
        takeLine(FromAnsi(QByteArrayView(m_pending).sliced(start, at - start)), replies);
        start = at + 2;
    }
    m_pending.remove(0, start);
    if (at >= 0 || m_pending.size() >= kMaxLine || m_replyBytes + m_pending.size() > kMaxReply) {
        m_tooLong = true;
        m_pending.clear();
        m_lines.clear();
    }
    return replies;
}

} // namespace mail
