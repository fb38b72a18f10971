// Frames and scroll bars painted in bands look exactly like the style's own.
#include "platform/gui/BandedPaintStyle.h"
#include "tests/platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

QImage rendered(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// Pixels whose colour differs by more than the tolerance in a channel.
int pixelsApart(const QImage &a, const QImage &b, int tolerance)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            apart += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                     || std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance;
        }
    return apart;
}

struct Case {
    const char *name;
    std::function<QWidget *()> make;
    int tolerance = 0; // levels a channel may differ by; 0: the very same image
};

QGroupBox *box(const char *title, QSize size, bool withChild = false)
{
    auto *b = new QGroupBox(QString::fromLatin1(title));
    b->resize(size);
    if (withChild)   // a child that paints itself cuts the frame's rows in two
        (new QLineEdit(b))->setGeometry(size.width() / 3, 20, size.width() / 3, size.height() - 30);
    return b;
}

QScrollBar *bar(Qt::Orientation orientation, int length)
{
    auto *b = new QScrollBar(orientation);
    b->setRange(0, 100);
    b->setValue(30);
    b->resize(orientation == Qt::Vertical ? QSize(17, length) : QSize(length, 17));
    return b;
}

} // namespace

TEST(BandedPaintStyle, SamePixelsAsTheStyle)
{
    QtTestApp();
    const Case cases[] = {
        {"one-band-box", [] { return box("Name of company", {953, 65}); }},
        {"tall-box", [] { return box("Greetingmessage", {585, 185}); }},
        {"untitled-box", [] { return box("", {300, 400}); }},
        {"two-full-bands", [] { return box("Exactly two bands", {200, 128}); }},
        {"box-with-child", [] { return box("Information about the client", {361, 185}, true); }},
        {"tall-scroll-bar", [] { return bar(Qt::Vertical, 161); }},
        // Where a column's edge cuts the slider's rounded outline its antialiasing differs by a few levels.
        {"wide-scroll-bar", [] { return bar(Qt::Horizontal, 792); }, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> plain(c.make());
        std::unique_ptr<QWidget> banded(c.make());
        PaintInBands(banded.get());
        const QImage expected = rendered(*plain);
        QImage blank(expected.size(), expected.format());
        blank.fill(Qt::white);
        ASSERT_NE(expected, blank) << "the style drew nothing";
        if (c.tolerance == 0)
            EXPECT_EQ(rendered(*banded), expected);
        else
            EXPECT_EQ(pixelsApart(rendered(*banded), expected, c.tolerance), 0);
    }
}
