// PrintedMessage: lays the expanded print template out on a paged device, word-wrapped, page by page.
#pragma once

#include <QString>

#include <functional>

class QPagedPaintDevice;

class PrintedMessage {
public:
    // Measures in millimetres: the first line stands 15 mm below the top and
    // every line 15 mm right of the left edge of the printable area; a line
    // may be at most the printable width minus 20 mm wide.
    static constexpr double TopMm = 15;
    static constexpr double LeftMm = 15;
    static constexpr double RightSpareMm = 20;

    // After text line i (from 0) of n: 100 * (i + 1) / n.
    using Progress = std::function<void(double percent)>;

    // Prints the text in Verdana 11 points. The device's document is begun
    // here and ended with the last line (for a printer: the job goes to the
    // spooler). A text longer than a page goes on, from the same top
    // offset, on the next page. False, with a reason in error(), when the
    // device refused the document.
    bool Print(QPagedPaintDevice &device, const QString &text, const Progress &progress = {});

    const QString &error() const { return m_error; }
    int pages() const { return m_pages; }

private:
    QString m_error;
    int m_pages = 0;
};

// " " and the whole part of the percentage: the progress label.
QString ProgressLabel(double percent);
