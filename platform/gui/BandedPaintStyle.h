// A style that paints tall frames and long scroll bars in bands, so a first paint starts no threads.
#pragma once

#include <QProxyStyle>

#include <functional>

// Qt's raster engine hands a blend of 96 rows or more to its global thread
// pool, whose threads then start with a window's first paint and hold up the
// program's exit. Fusion stretches an image over a group box's frame and
// fills a scroll bar's groove with a gradient, both over many rows. Painting
// the same in bands of fewer rows gives the same pixels on the calling thread.
class BandedPaintStyle : public QProxyStyle {
public:
    explicit BandedPaintStyle(QStyle *base = nullptr);
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;

private:
    void inBands(QPainter *painter, const QRect &rect, const std::function<void()> &paint) const;
};

// Has the widget paint through the application's one banded style.
void PaintInBands(QWidget *widget);
