// The message body: line preparation and the rewriting of HTML image references.
#include "desk/mail/MimeBody.h"

#include "desk/mail/MimeHeader.h"

#include <QStringList>

namespace mime {

namespace {

constexpr int kMaxLineBytes = 998;
const QLatin1String kCrLf("\r\n");

QString NormaliseLineEnds(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += kCrLf;
        } else if (c == QLatin1Char('\n')) {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

// Where a line of more than `limit` bytes is cut: after the last blank
// within the limit, else after the last whole character within it (a
// character wider than the limit goes alone).
qsizetype CutPoint(QStringView line, const QList<int> &lengths, qsizetype from, int limit)
{
    const auto width = [&](qsizetype i) {
        return line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate() ? 2 : 1;
    };
    qsizetype end = from, afterBlank = -1;
    int bytes = 0;
    while (end < line.size() && bytes + lengths[end] <= limit) {
        bytes += lengths[end];
        if (line[end] == QLatin1Char(' '))
            afterBlank = end + 1;
        end += width(end);
    }
    if (afterBlank > from)
        return afterBlank;
    return end > from ? end : from + width(from);
}

void AppendLine(QByteArray &out, QStringView line, const MailCharset &charset)
{
    const QByteArray whole = charset.encode(line);
    const auto limitFor = [&](qsizetype at) { return kMaxLineBytes - (line.mid(at).startsWith(QLatin1Char('.')) ? 1 : 0); };
    if (whole.size() <= limitFor(0)) {
        out += whole;
        out += "\r\n";
        return;
    }
    const QList<int> lengths = charset.byteLengths(line);
    for (qsizetype at = 0; at < line.size();) {
        const qsizetype cut = CutPoint(line, lengths, at, limitFor(at));
        out += charset.encode(line.mid(at, cut - at));
        out += "\r\n";
        at = cut;
    }
}

qsizetype FindQuote(const QString &body, qsizetype from)
{
    const qsizetype dq = body.indexOf(QLatin1Char('"'), from);
    const qsizetype sq = body.indexOf(QLatin1Char('\''), from);
    if (dq < 0)
        return sq;
    if (sq < 0)
        return dq;
    return std::min(dq, sq);
}

// Rewrites the occurrence at `pos` when it lies inside a tag; returns the
// index from which the search goes on.
qsizetype RewriteAt(QString &body, qsizetype pos, MimeAttachment &attachment, bool &rewritten)
{
    const QString &name = attachment.name;
    rewritten = false;
    const qsizetype lt = pos > 0 ? body.lastIndexOf(QLatin1Char('<'), pos - 1) : -1;
    const qsizetype gt = lt >= 0 ? body.indexOf(QLatin1Char('>'), lt) : -1;
    if (lt < 0 || gt <= pos)
        return pos + name.size();
    const qsizetype eq = body.lastIndexOf(QLatin1Char('='), pos - 1);
    if (eq <= lt)
        return pos + name.size();
    const qsizetype quote = FindQuote(body, eq);
    const qsizetype cut = quote >= 0 && quote < pos ? quote : eq;
    const QString token = AsciiNameToken(name);   // the attachment's Content-ID
    body = body.left(cut + 1) + QLatin1String("cid:") + token + body.mid(pos + name.size());
    attachment.embedded = true;
    rewritten = true;
    return cut + 4 + token.size(); // the last character of the inserted name
}

} // namespace

QString PrepareBody(const QString &text)
{
    return NormaliseLineEnds(text);
}

QByteArray EncodeBody(const QString &body, const MailCharset &charset)
{
    QByteArray out;
    out.reserve(body.size() + body.size() / 8);
    const QStringView view(body);
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = body.indexOf(kCrLf, start);
        AppendLine(out, view.mid(start, end < 0 ? -1 : end - start), charset);
        if (end < 0)
            break;
        start = end + 2;
    }
    out.chop(2);   // the body's own last line end, if any, is its last line
    return out;
}

bool EmbedHTMLImages(QString &body, QList<MimeAttachment> &attachments)
{
    bool any = false;
    for (MimeAttachment &attachment : attachments) {
        if (attachment.name.isEmpty())
            continue;
        qsizetype pos = body.indexOf(attachment.name, 0, Qt::CaseInsensitive);
        while (pos >= 0) {
            bool rewritten = false;
            const qsizetype next = RewriteAt(body, pos, attachment, rewritten);
            any = any || rewritten;
            pos = body.indexOf(attachment.name, next, Qt::CaseInsensitive);
        }
    }
    return any;
}

} // namespace mime
