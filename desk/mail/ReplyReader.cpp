// Line assembly of SMTP and POP3 replies, whatever pieces the bytes arrive in.
#include "desk/mail/ReplyReader.h"

#include "platform/AnsiCodePage.h"

namespace mail {

void ReplyReader::clear()
{
    m_pending.clear();
    m_lines.clear();
}

bool ReplyReader::endsSmtpReply(const QString &line)
{
    if (line.size() == 3)
        return line[0].isDigit() && line[1].isDigit() && line[2].isDigit();
    return line.size() >= 4 && line[3] == u' ';
}

QStringList ReplyReader::feed(const QByteArray &bytes)
{
    QStringList replies;
    m_pending += bytes;
    qsizetype at;
    while ((at = m_pending.indexOf("\r\n")) >= 0) {
        const QString line = FromAnsi(m_pending.left(at));
        m_pending.remove(0, at + 2);
        if (m_mode == Mode::Pop3) {
            replies << line;
            continue;
        }
        m_lines << line;
        if (endsSmtpReply(line)) {
            replies << m_lines.join(QStringLiteral("\r\n"));
            m_lines.clear();
        }
    }
    return replies;
}

} // namespace mail
