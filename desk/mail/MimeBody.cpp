// The message body: line preparation and the rewriting of HTML image references.
#include "desk/mail/MimeBody.h"

#include <QStringList>

namespace mime {

namespace {

constexpr qsizetype kMaxLineChars = 998;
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

QString DotStuffed(const QString &line)
{
    return line.startsWith(QLatin1Char('.')) ? QLatin1Char('.') + line : line;
}

// Breaks one line into pieces of at most 998 characters. A piece that comes
// to start with "." is stuffed too: a lone "." would end the message.
void AppendBroken(QStringList &out, QString rest)
{
    while (rest.size() > kMaxLineChars) {
        const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), kMaxLineChars - 1);
        const qsizetype cut = blank >= 0 ? blank + 1 : kMaxLineChars;
        out << rest.left(cut);
        rest = DotStuffed(rest.mid(cut));
    }
    out << rest;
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
    body = body.left(cut + 1) + QLatin1String("cid:") + name + body.mid(pos + name.size());
    attachment.embedded = true;
    rewritten = true;
    return cut + 4 + name.size(); // the last character of the inserted name
}

} // namespace

QString PrepareBody(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QStringList lines = NormaliseLineEnds(text).split(kCrLf);
    QStringList out;
    for (const QString &line : lines)
        AppendBroken(out, DotStuffed(line));
    return out.join(kCrLf);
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
