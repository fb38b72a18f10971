// GenerateText: optional parts first, then the placeholders key by key.
#include "desk/core/GenerateText.h"

#include "desk/core/HtmlText.h"

#include <QRegularExpression>
#include <QStringMatcher>
#include <QStringView>

#include <algorithm>
#include <utility>

namespace {

struct Variables {
    std::array<QString, kTemplateKeyCount> primary;
    std::array<QString, kTemplateKeyCount> secondary;
    std::array<QStringMatcher, kTemplateKeyCount> primaryMatcher;
    std::array<QStringMatcher, kTemplateKeyCount> secondaryMatcher;

    Variables()
    {
        for (std::size_t k = 0; k < kTemplateKeyCount; ++k) {
            const QString name = QString::fromLatin1(kTemplateKeyNames[k]);
            primary[k] = u'%' + name + u'%';
            secondary[k] = u'$' + name + u'$';
            primaryMatcher[k].setPattern(primary[k]);
            secondaryMatcher[k].setPattern(secondary[k]);
        }
    }
};

const Variables &variables()
{
    static const Variables vars;
    return vars;
}

// A part goes when one of its primary placeholders stands for an empty value;
// secondary placeholders never decide.
bool dropsPart(QStringView inner, const TemplateValues &values)
{
    const Variables &vars = variables();
    for (std::size_t k = 0; k < kTemplateKeyCount; ++k) {
        if (values.value[k].isEmpty() && vars.primaryMatcher[k].indexIn(inner) >= 0)
            return true;
    }
    return false;
}

// One pass over the text into out, whose storage is reused from pass to pass
// (a fresh string for every key of a large text costs more than the work);
// false, and out untouched, when the needle does not occur.
bool replaceAll(QStringView text, const QStringMatcher &needle, qsizetype needleLength, const QString &value,
    QString &out)
{
    qsizetype pos = needle.indexIn(text);
    if (pos < 0)
        return false;
    out.resize(0);
    out.reserve(text.size());
    qsizetype from = 0;
    while (pos >= 0) {
        out.append(text.sliced(from, pos - from));
        out.append(value);
        from = pos + needleLength;
        pos = needle.indexIn(text, from);
    }
    out.append(text.sliced(from));
    return true;
}

// Moves d[from, to) down to d[dest, ...), dest <= from.
void moveDown(QChar *d, qsizetype from, qsizetype to, qsizetype dest)
{
    if (dest != from)
        std::copy(d + from, d + to, d + dest);
}

} // namespace

// The first "<|" pairs with the first "|>" that starts at least two characters
// after it; a "|>" before it (or sharing its "|") stays as text, so every pass
// removes at least four characters and the loop ends on any input. The text is
// kept as a finished prefix d[0, o) and an unread rest d[r, n); a part that
// stays is moved up against the rest so that its inner markers are read next.
QString ResolveOptionalParts(const QString &text, const TemplateValues &values)
{
    QString work = text;
    QChar *d = work.data();
    const qsizetype n = work.size();
    const QStringView view(d, n);
    qsizetype o = 0;
    qsizetype r = 0;
    for (;;) {
        // A removal may have joined a "<" of the prefix with a "|" of the rest.
        if (o > 0) {
            d[r - 1] = d[o - 1];
            --o;
            --r;
        }
        const qsizetype open = view.indexOf(u"<|", r);
        if (open < 0)
            break;
        const qsizetype close = view.indexOf(u"|>", open + 2);
        if (close < 0)
            break;
        moveDown(d, r, open, o);
        o += open - r;
        if (dropsPart(view.sliced(open + 2, close - open - 2), values)) {
            r = close + 2;
        } else {
            std::copy_backward(d + open + 2, d + close, d + close + 2);
            r = open + 4;
        }
    }
    moveDown(d, r, n, o);
    work.truncate(o + (n - r));
    return work;
}

namespace {

QString replacePlaceholders(QString out, const TemplateValues &values)
{
    const Variables &vars = variables();
    QString spare;
    for (std::size_t k = 0; k < kTemplateKeyCount; ++k) {
        if (replaceAll(out, vars.primaryMatcher[k], vars.primary[k].size(), values.value[k], spare))
            out.swap(spare);
        if (replaceAll(out, vars.secondaryMatcher[k], vars.secondary[k].size(), values.value[k], spare))
            out.swap(spare);
    }
    return out;
}

} // namespace

QString GenerateText(const QString &text, const TemplateValues &values)
{
    return replacePlaceholders(ResolveOptionalParts(text, values), values);
}

namespace {

// A typed value reads in HTML as typed: signs escaped, and every line break
// of a note kept as a line on screen.
QString typedTextAsHtml(const QString &value)
{
    static const QRegularExpression lineBreak(QStringLiteral("(\\r\\n|\\n|\\r)"));
    QString html = value.toHtmlEscaped();
    html.replace(lineBreak, QStringLiteral("<br>\\1"));
    return html;
}

} // namespace

// The markers of optional parts are not text: a plain text that opens with
// one stays plain. Whether the message is HTML is read from its stored parts
// alone (the caller's values taken as empty), so that what the operator
// typed can neither make a message HTML nor hide that it is. Escaping keeps
// empty values empty, so the parts resolve alike either way.
MessageText GenerateMessageText(const QString &text, const TemplateValues &values)
{
    QString resolved = ResolveOptionalParts(text, values);
    if (values.fromCaller.none()) {
        QString out = replacePlaceholders(std::move(resolved), values);
        const bool html = IsHtmlText(out);
        return {std::move(out), html};
    }
    TemplateValues stored = values;
    TemplateValues escaped = values;
    for (std::size_t k = 0; k < kTemplateKeyCount; ++k) {
        if (values.fromCaller.test(k)) {
            stored.value[k].clear();
            escaped.value[k] = typedTextAsHtml(values.value[k]);
        }
    }
    if (!IsHtmlText(replacePlaceholders(resolved, stored)))
        return {replacePlaceholders(std::move(resolved), values), false};
    return {replacePlaceholders(std::move(resolved), escaped), true};
}
