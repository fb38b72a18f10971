// PrintLayout: splits a printed message into lines and word-wraps each line to the page width.
#include "desk/core/PrintLayout.h"

#include <QRegularExpression>

namespace {

QString withoutLeadingBlanks(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return text.mid(i);
}

// The length of the last character, a surrogate pair counting as one.
qsizetype lastCharLength(const QString &text) {
    const qsizetype n = text.size();
    if (n >= 2 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate())
        return 2;
    return 1;
}

} // namespace

// The stored template breaks lines with CR LF, but the note comes from a
// text box with LF alone: every break counts.
QStringList SplitPrintText(const QString &text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineBreak);
}

QStringList WrapPrintLine(const QString &text, const TextWidth &width, double maxWidth) {
    if (text.isEmpty())
        return {QString()};
    QStringList printed;
    QString line = text;
    QString remainder;
    while (!line.isEmpty()) {
        // A line of one character can not be shortened: it goes out as it is
        // rather than being pushed into the remainder and lost.
        if (width(line) <= maxWidth || line.size() == lastCharLength(line)) {
            printed << line;
            line = withoutLeadingBlanks(remainder);
            remainder.clear();
            continue;
        }
        const qsizetype blank = line.lastIndexOf(u' ');
        if (blank >= 0) {
            remainder.prepend(line.mid(blank));
            line.truncate(blank);
            if (line.isEmpty()) {
                line = withoutLeadingBlanks(remainder);
                remainder.clear();
            }
        } else {
            const qsizetype n = lastCharLength(line);
            remainder.prepend(line.right(n));
            line.chop(n);
        }
    }
    return printed;
}
