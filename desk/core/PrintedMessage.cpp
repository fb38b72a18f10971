// PrintedMessage: lays the expanded print template out on a paged device, word-wrapped, page by page.
#include "desk/core/PrintedMessage.h"

#include "desk/core/PrintLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

bool PrintedMessage::Print(QPagedPaintDevice &device, const QString &text, const Progress &progress) {
    // Both fields are reset first, so a document the device refuses reports zero pages.
    m_error.clear();
    m_pages = 0;
    QPainter painter;
    if (!painter.begin(&device)) {
        m_error = QStringLiteral("the printer did not accept the document");
        return false;
    }
    const QFont font(QStringLiteral("Verdana"), 11);
    painter.setFont(font);
    // The metrics are bound to the device, so the widths they measure use the same pixel unit as
    // maxWidth.
    const QFontMetricsF metrics(font, &device);
    // Vertical offsets use the Y resolution and horizontal ones the X resolution. At 600 dpi, 15
    // mm becomes about 354 pixels.
    const double perMm = device.logicalDpiY() / 25.4;
    const double top = TopMm * perMm;
    const double left = LeftMm * device.logicalDpiX() / 25.4;
    const double maxWidth = device.width() - RightSpareMm * device.logicalDpiX() / 25.4;
    const double pageHeight = device.height();
    const double lineHeight = metrics.lineSpacing();
    const TextWidth width = [&metrics](const QString &s) { return metrics.horizontalAdvance(s); };

    m_pages = 1;
    double y = top;
    const QStringList lines = SplitPrintText(text);
    const auto n = lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        for (const QString &piece : WrapPrintLine(lines.at(i), width, maxWidth)) {
            // The extra check y > top stops a line taller than the page from opening endless new
            // pages. Such a line is drawn on the fresh page instead.
            if (y + lineHeight > pageHeight && y > top) {
                device.newPage();
                ++m_pages;
                y = top;
            }
            // An empty piece is not drawn but still moves y down, which leaves a blank line.
            if (!piece.isEmpty())
                painter.drawText(QPointF(left, y + metrics.ascent()), piece);
            y += lineHeight;
        }
        // Progress is reported per source line, not per wrapped piece. With n = 4, the first call
        // gives 25.
        if (progress)
            progress(100.0 * double(i + 1) / double(n));
    }
    if (!painter.end()) {
        m_error = QStringLiteral("the printer could not finish the document");
        return false;
    }
    return true;
}

QString ProgressLabel(double percent) {
    // Floor before converting, so 37.9 gives " 37" rather than " 38".
    return QStringLiteral(" ") + QString::number(static_cast<long long>(std::floor(percent)));
}
