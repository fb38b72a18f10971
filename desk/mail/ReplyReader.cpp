// Line assembly of SMTP and POP3 replies, whatever pieces the bytes arrive in.
#include "desk/mail/ReplyReader.h"

#include "platform/AnsiCodePage.h"

#include <QStringDecoder>

#include <algorithm>

namespace mail {

namespace {

// A reply line's text. Servers that speak SMTPUTF8 write their texts in
// UTF-8 ("Empfänger unbekannt"): a line that is well-formed UTF-8 with a
// byte above ASCII is read so, any other in Windows-1252. Such UTF-8
// sequences are practically unknown in Windows-1252 text ("Ã¤").
QString lineText(QByteArrayView bytes)
{
    if (std::any_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; })) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8(bytes);
        if (!utf8.hasError())
            return text;
    }
    return FromAnsi(bytes);
}

} // namespace

void ReplyReader::clear()
{
    m_pending.clear();
    m_start = m_scan = 0;
    m_lines.clear();
    m_replyBytes = 0;
    m_multiLine = false;
    m_tooLong = false;
}

void ReplyReader::overflow()
{
    m_tooLong = true;
    m_pending.clear();
    m_start = m_scan = 0;
    m_lines.clear();
}

bool ReplyReader::endsSmtpReply(const QString &line)
{
    if (line.size() == 3)
        return line[0].isDigit() && line[1].isDigit() && line[2].isDigit();
    return line.size() >= 4 && line[3] == u' ';
}

bool ReplyReader::takeLine(const QString &line, QString &reply)
{
    if (m_mode == Mode::Pop3 && m_lines.isEmpty()) {
        if (!(m_multiLine && line.startsWith(u"+OK"))) {
            m_multiLine = false;
            m_replyBytes = 0;
            reply = line;
            return true;
        }
        m_lines << line;
        return false;
    }
    m_lines << line;
    const bool ends = m_mode == Mode::Smtp ? endsSmtpReply(line) : line == u".";
    if (!ends)
        return false;
    reply = m_lines.join(QStringLiteral("\r\n"));
    m_lines.clear();
    m_replyBytes = 0;
    m_multiLine = false;
    return true;
}

void ReplyReader::append(const QByteArray &bytes)
{
    if (!m_tooLong)
        m_pending += bytes;
}

bool ReplyReader::next(QString &reply)
{
    while (!m_tooLong) {
        // Each byte is searched once: a CR at the end of one piece may pair
        // with an LF at the start of the next.
        const qsizetype at = m_pending.indexOf("\r\n", std::max(m_start, m_scan));
        if (at < 0) {
            m_pending.remove(0, m_start);
            m_start = 0;
            m_scan = std::max<qsizetype>(0, m_pending.size() - 1);
            if (m_pending.size() >= kMaxLine || m_replyBytes + m_pending.size() > kMaxReply)
                overflow();
            return false;
        }
        const qsizetype length = at + 2 - m_start;
        m_replyBytes += length;
        if (length > kMaxLine || m_replyBytes > kMaxReply) {
            overflow();
            return false;
        }
        const QString line = lineText(QByteArrayView(m_pending).sliced(m_start, at - m_start));
        m_start = at + 2;
        if (takeLine(line, reply))
            return true;
    }
    return false;
}

QStringList ReplyReader::feed(const QByteArray &bytes)
{
    append(bytes);
    QStringList replies;
    QString reply;
    while (next(reply))
        replies << reply;
    return replies;
}

} // namespace mail
