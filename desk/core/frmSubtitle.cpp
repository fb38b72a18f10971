// frmSubtitle: green text with a shadow on an invisible background, gone after a few seconds.
#include "desk/core/frmSubtitle.h"

#include "common/gui/WindowTransparency.h"
#include "desk/core/Twips.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/ScreenWorkArea.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QRegion>
#include <QScreen>

#include <algorithm>

namespace {
QFont subtitleFont(double points)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}
} // namespace

frmSubtitle::frmSubtitle(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmSubtitle"));
    setWindowTitle(QStringLiteral("Ardena II Subtitle"));
    setFixedSize(Px(17145), Px(1710));

    // lblText(0) is the shadow, 60 twips off; lblText(1) the green text above it.
    const QRect places[] = {TwipsRect(60, 60, 16935, 1575), TwipsRect(0, 0, 16935, 1575)};
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblText"));
        label->setProperty("index", i);
        label->setGeometry(places[i]);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setFont(subtitleFont(27.75));
        label->setWordWrap(true);
        // The text comes from the database (a user name, a caller): never markup.
        label->setTextFormat(Qt::PlainText);
        lblText.push_back(label);
    }
    lblText[1]->setStyleSheet(QStringLiteral("color: #00ff00; background: transparent;"));
    lblText[0]->setStyleSheet(QStringLiteral("background: transparent;"));
    lblText[1]->raise();

    tmrTimeOut = new ClockTimer(this);
    tmrTimeOut->setObjectName(QStringLiteral("tmrTimeOut"));
    connect(tmrTimeOut, &ClockTimer::timeout, this, &frmSubtitle::tmrTimeOut_Timer);
    Form_Load();
}

void frmSubtitle::Form_Load()
{
    SetWindowColorKey(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // On the work area, above a panel, and never wider: a long text wraps
        // there instead of running off both edges.
        const QRect area = ScreenWorkArea(screen);
        const int wide = std::min(Px(17145), area.width());
        if (wide != width()) {
            setFixedWidth(wide);
            for (QLabel *label : lblText)
                label->resize(wide - Px(17145 - 16935), label->height());
        }
        move(area.x() + (area.width() - width()) / 2, area.y() + area.height() - height() - 10);
    }
    lblText[0]->clear();
    lblText[1]->clear();
}

void frmSubtitle::ShowSubtitle(const QString &text, int seconds, int fontSize)
{
    for (QLabel *label : lblText)
        label->setFont(subtitleFont(fontSize));
    tmrTimeOut->setInterval(qint64(seconds) * 1000);
    if (lblText[0]->text() != text) {
        lblText[0]->setText(text);
        lblText_Change(0);
    } else {
        // Same text, perhaps another size.
        shapeToText();
    }
}

void frmSubtitle::lblText_Change(int index)
{
    if (index != 0)
        return;
    lblText[1]->setText(lblText[0]->text());
    if (!lblText[0]->text().isEmpty()) {
        if (!tmrTimeOut->isActive())
            tmrTimeOut->start();
        subtitleBusy = true;
    }
    shapeToText();
    // Shown only while it has a text: an empty mask would mean no mask at all.
    setVisible(!lblText[0]->text().isEmpty());
}

void frmSubtitle::shapeToText()
{
    if (lblText[0]->text().isEmpty())
        return;
    // Without a compositor a translucent window is painted black; with the
    // window cut to the outline of the green text and of its shadow copy the
    // rest of the screen shows through, compositor or not. The labels draw
    // that outline themselves, so it follows their font, wrapping and offset.
    QImage drawn(size(), QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(1);
    drawn.fill(Qt::transparent);
    render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    // Every pixel the text touches, its smoothed edge included.
    QImage touched(drawn.size(), QImage::Format_MonoLSB);
    touched.setColorCount(2);
    touched.setColor(0, qRgb(255, 255, 255)); // outside: color0
    touched.setColor(1, qRgb(0, 0, 0));       // inside: color1
    touched.fill(0);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(line[x]) != 0)
                touched.setPixel(x, y, 1);
    }
    const QRegion shape(QBitmap::fromImage(touched));
    if (!shape.isEmpty())
        setMask(shape);
}

void frmSubtitle::tmrTimeOut_Timer()
{
    lblText[0]->clear();
    lblText_Change(0);
    tmrTimeOut->stop();
    subtitleBusy = false;
}

bool frmSubtitle::busy() { return subtitleBusy; }

frmSubtitle &Subtitle()
{
    static frmSubtitle *window = new frmSubtitle;
    return *window;
}

void ShowSubtitle(const QString &text, int seconds, int fontSize)
{
    Subtitle().ShowSubtitle(text, seconds, fontSize);
}
