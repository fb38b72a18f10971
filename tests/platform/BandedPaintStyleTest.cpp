// Frames and scroll bars painted in bands look exactly like the style's own.
#include "platform/gui/BandedPaintStyle.h"
#include "tests/platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>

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

struct Case {
    const char *name;
    std::function<QWidget *()> make;
};

QGroupBox *box(const char *title, QSize size, bool withChild = false)
{
    auto *b = new QGroupBox(QString::fromLatin1(title));
    b->resize(size);
    if (withChild)   // a child that paints itself cuts the frame's rows in two
        (new QLineEdit(b))->setGeometry(size.width() / 3, 20, size.width() / 3, size.height() - 30);
    return b;
}

QScrollBar *bar(int height)
{
    auto *b = new QScrollBar(Qt::Vertical);
    b->setRange(0, 100);
    b->setValue(30);
    b->resize(17, height);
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
        {"tall-scroll-bar", [] { return bar(161); }},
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
        EXPECT_EQ(rendered(*banded), expected);
    }
}
