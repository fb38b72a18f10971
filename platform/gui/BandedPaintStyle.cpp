// Group-box frames and scroll bars painted in bands of rows through the application style.
#include "platform/gui/BandedPaintStyle.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {
// Fewer rows than the raster engine hands to its thread pool (it does so
// from 96 spans, one span a row when the clip is a rectangle).
constexpr int bandRows = 64;
// A horizontal bar's outlines and slider come to a span a pixel or more.
constexpr int bandColumns = 32;
} // namespace

BandedPaintStyle::BandedPaintStyle(QStyle *base) : QProxyStyle(base) {}

void BandedPaintStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    inBands(painter, option->rect, [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
}

void BandedPaintStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                          QPainter *painter, const QWidget *widget) const
{
    if (control != CC_ScrollBar || !painter
        || (option->rect.height() <= bandRows && option->rect.width() <= bandColumns)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The style sets clips of its own inside a scroll bar, so each piece is
    // painted on an image of its own and then copied; a wide bar is cut in
    // columns as well.
    const QRect rect = option->rect;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    for (int top = rect.top(); top <= rect.bottom(); top += bandRows) {
        for (int left = rect.left(); left <= rect.right(); left += bandColumns) {
            const QRect piece(left, top, std::min(bandColumns, rect.right() + 1 - left),
                              std::min(bandRows, rect.bottom() + 1 - top));
            QImage image(piece.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            {
                QPainter piecePainter(&image);
                piecePainter.setRenderHints(painter->renderHints());
                piecePainter.setFont(painter->font());
                piecePainter.setPen(painter->pen());
                piecePainter.setBrush(painter->brush());
                piecePainter.translate(-piece.topLeft());
                QProxyStyle::drawComplexControl(control, option, &piecePainter, widget);
            }
            painter->drawImage(piece.topLeft(), image);
        }
    }
}

void BandedPaintStyle::inBands(QPainter *painter, const QRect &rect, const std::function<void()> &paint) const
{
    const QTransform toDevice = painter ? painter->deviceTransform() : QTransform();
    if (!painter || !painter->paintEngine() || toDevice.type() > QTransform::TxTranslate
        || rect.height() <= bandRows) {
        paint();
        return;
    }
    // Children that paint themselves cut the area into several pieces a row;
    // each piece is painted on its own, a rectangle at a time.
    QRegion area(toDevice.mapRect(rect));
    const QRegion system = painter->paintEngine()->systemClip();
    if (!system.isEmpty())
        area &= system;
    if (painter->hasClipping())
        area &= toDevice.map(painter->clipRegion());
    const QTransform toLogical = toDevice.inverted();
    for (const QRect &piece : area) {
        for (int top = piece.top(); top <= piece.bottom(); top += bandRows) {
            const QRect band(piece.left(), top, piece.width(), std::min(bandRows, piece.bottom() + 1 - top));
            painter->save();
            painter->setClipRect(toLogical.mapRect(band), Qt::IntersectClip);
            paint();
            painter->restore();
        }
    }
}

void PaintInBands(QWidget *widget)
{
    // One instance for every widget, with the application as its owner; the
    // base is a fresh copy of the application's style, which the proxy owns.
    static QPointer<QStyle> shared;
    if (!shared) {
        shared = new BandedPaintStyle(QStyleFactory::create(QApplication::style()->name()));
        shared->setParent(qApp);
    }
    widget->setStyle(shared);
}
