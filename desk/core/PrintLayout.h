// PrintLayout: splits a printed message into lines and word-wraps each line to the page width.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Printed width of a piece of text, in the unit of the maximum width.
using TextWidth = std::function<double(const QString &)>;

// The text's lines: it is split at every CR LF pair, and at every CR or LF
// on its own.
QStringList SplitPrintText(const QString &text);

// One text line as printed lines. A line that fits stays whole, leading
// blanks included; a wider one is broken at its last blank that lets the
// first piece fit, the continuation losing its leading blanks, and a word
// wider than the page is cut between characters. A single character that is
// wider than the page is printed as it is. An empty line gives one empty line.
QStringList WrapPrintLine(const QString &line, const TextWidth &width, double maxWidth);
